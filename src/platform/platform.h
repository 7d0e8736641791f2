#pragma once

// Everything the tool asks of the operating system. platform-posix.cpp and
// platform-win32.cpp hold the two versions, each doing each job its own way;
// the build picks one, and no other file tests which platform it is built for.
//
// An error code here is the platform's own: an errno value on POSIX; on
// Windows the system's error code, or, for a failure that only the C runtime
// saw, its errno value, kept apart. Only these functions read one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tarvello::platform {

constexpr int kStdin = 0;
constexpr int kStdout = 1;
constexpr int kStderr = 2;

/// Makes the process safe to run however it was started: a closed standard
/// descriptor, or on Windows one with no handle at all, is held by a
/// stand-in, so no file the run opens can take its place (input reads as
/// ended, output fails to write); and a write to a pipe whose reader has gone,
/// or past the file-size limit, fails like any other write instead of ending
/// the process. Returns 0, or the error code of a stand-in that could not be
/// made: the process must then end, as a file it opens could become a
/// standard descriptor.
int prepare_process();

/// Opens `path` for reading as bytes, not inherited by child processes. With
/// `no_wait`, the open returns at once even for a FIFO with no writer. Returns
/// 0 and sets `fd`, or returns the error code of the failure; a directory
/// fails as "Is a directory" here or at its first read.
int open_for_reading(const char *path, bool no_wait, int &fd);

/// What stands at a name, looked at without following a link there.
struct NameFacts {
  enum class Kind { missing, regular, link, other };
  Kind kind = Kind::missing;
  /// Why it may not be replaced when the system says why: a directory, a
  /// file with no write permission for its owner (for every user, the
  /// superuser too), or a failure to look at it or to read its attributes.
  /// 0 otherwise.
  int err = 0;
  bool others = false;      ///< a regular file of another user, whose place this user may not take
  bool mount_point = false; ///< a file mounted there, which no rename can replace
  std::int64_t size = 0;    ///< a regular file's size in bytes
  std::uint32_t mode = 0;   ///< a regular file's permission bits, where the platform has them
  std::uint32_t owner = 0;  ///< its owner and group, where the platform has them
  std::uint32_t group = 0;
  /// Its extended attributes, names and values, the access list among them,
  /// where the platform has them; those the system sets itself are left out.
  std::vector<std::pair<std::string, std::string>> attributes;
};
NameFacts examine_name(const char *path);

/// What a new file could not be given of the file it replaces.
struct Carry {
  enum class Part { none, permissions, owner, group, access_list, attribute };
  Part part = Part::none;
  int err = 0;           ///< 0 where the part was set but the new file came out open to more users
  std::string attribute; ///< the attribute's name, for Part::attribute
};

/// "TARGET.RANDOM.part": a name for a new file beside `target` that no other
/// program can plant ahead of the run.
inline std::string new_file_name(const char *target) {
  std::uint64_t random = 0;
  try {
    std::random_device device;
    random = (std::uint64_t{device()} << 32) ^ device();
  } catch (const std::exception &) { // no source of randomness: the clock, as the names are retried
    random = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = std::string(target) + ".";
  for (int i = 0; i < 16; ++i, random >>= 4) {
    name += kDigits[random & 15];
  }
  return name + ".part";
}

/// The run's new file, in the working folder: open to this user alone, made
/// exclusively, and put in the place of its target only when whole. Where the
/// file system can hold a file with no name, it has none until then; else it
/// is new_file_name(target), and a stop that would end the process removes
/// it first (every signal whose default ends it, and on Windows every console
/// event that ends it; one ignored, or with a handler, when the process
/// started keeps it), as on Windows does its handle's closing.
class NewFile {
public:
  /// The step of commit() that failed.
  enum class Step { none, carry, write, name, move_aside, replace, sync_folder };
  struct Failure {
    Failure(Step at = Step::none, int code = 0, Carry part = {}, bool held = false)
        : step(at), err(code), carried(std::move(part)), held_open(held) {}
    Step step;
    int err;
    Carry carried;  ///< for Step::carry
    bool held_open; ///< a replacement refused as Windows refuses a file another program holds open
  };

  NewFile() = default;
  /// Abandons a file that was not put in place.
  ~NewFile() { abandon(); }
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;

  /// Makes the file, to take the place of `target`. Returns 0 or the error code.
  int make(const char *target);
  int write(std::string_view bytes);
  /// Gives the file what the platform keeps of `from`, what stands at
  /// `target` (its permission bits, access list and extended attributes, its
  /// group where this user may set it, for the superuser its owner too), never
  /// leaving it open to more users than `from` was and looking at what it
  /// really got; syncs it; moves `target` to `backup`, unless that is null;
  /// puts the file in the place of `target` by one rename, and syncs the
  /// folder. A name that stands at `target` is replaced, never written
  /// through, and its other hard links keep their content.
  Failure commit(const NameFacts &from, const char *target, const char *backup);
  /// Closes the file and removes it, if it was not put in place. Returns 0,
  /// or the error code of a removal that failed.
  int abandon() noexcept;
  /// The file's name, while it has one.
  const std::string &name() const { return path_; }

private:
  int fd_ = -1;
  const char *target_ = "";
  std::string path_;
};

/// Renames `from` to `to`, which it replaces. Returns 0 or the error code.
int replace_file(const char *from, const char *to);

/// Whether the Windows console event with this code ends the run, which then
/// removes its new file: Ctrl-C (0), Ctrl-Break (1), a closed window (2), a
/// logoff (5) or a shutdown (6). Here, not with the Windows code, so that every
/// build's tests check it.
constexpr bool console_event_ends_run(unsigned long code) { return code <= 2 || code == 5 || code == 6; }

/// A file as the file system itself holds it now, past any cache of its
/// attributes: the device and index that tell two names of one file, and a
/// regular file's size and modification time.
struct Look {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::int64_t size = 0;
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool file = false;    ///< a file or a FIFO: device and index tell it
  bool regular = false; ///< a regular file: its size and time are known
  int err = 0;          ///< why the look failed, where the system failed: never "nothing there"

  /// Whether both looks found one file.
  bool same_file(const Look &other) const {
    return file && other.file && device == other.device && index == other.index;
  }
  /// Whether both found the same: one file of one size and time, or nothing.
  bool operator==(const Look &other) const {
    return file == other.file && regular == other.regular && device == other.device && index == other.index &&
           size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
  }
  bool operator!=(const Look &other) const { return !(*this == other); }
};
Look look(int fd);
/// The same through `path`, following links; nothing when it leads nowhere.
Look look(const char *path);

/// Reads up to `size` bytes, retrying a call interrupted by a signal, and
/// waiting on a standard descriptor that was handed out non-blocking. Returns
/// the count (0 at the end) or minus the error code.
long read_some(int fd, char *data, std::size_t size);

/// Writes all of `bytes`, retrying interrupted and partial writes, and waiting
/// on a standard descriptor that was handed out non-blocking. Returns 0 or the
/// error code.
int write_all(int fd, std::string_view bytes);

/// Closes `fd`. Returns 0 or the error code, which may report a lost write.
int close_descriptor(int fd);

/// True when `fd` is a terminal, where a person can answer again.
bool is_terminal(int fd);

/// The system's description of an error code, in its own words.
std::string describe_error(int err);
/// The platform's error code for an error of the standard library's.
int error_code_of(const std::error_code &failed);
/// Whether `err` says that a file or a folder on its path does not exist.
bool is_missing(int err);
/// Whether `err` lies with the system (too many open files, no memory, a
/// failing disk) rather than with a file, which may be missing, forbidden,
/// held by another program or of the wrong kind.
bool lies_with_the_system(int err);

/// `path`, written with "/" between its parts, as this platform writes it.
std::string native_path(std::string_view path);

/// The command-line arguments after the tool's name, in UTF-8: on Windows
/// read again as wide characters, so a name in any script comes through.
std::vector<std::string> arguments(int argc, const char *const *argv);

/// How --help spells its switches and names the full documentation here.
struct HelpWords {
  std::string_view usage;         ///< such as "Usage: tarvello [--help | -h | --version]"
  std::string_view documentation; ///< where the installed manual is, such as "the man page, man tarvello"
};
HelpWords help_words();

/// What decides whether a double-clicked tool keeps its window open.
struct ConsoleFacts {
  unsigned processes_on_console = 0; ///< 0 when there is no console to ask
  bool input_is_console = false;
};
ConsoleFacts console_facts();

/// Drops what was typed into the console window and not yet read. The
/// console's own input, not standard input: it may have ended or be a file.
void drop_console_input();
/// Reads what is typed into the console window itself. Returns the count of
/// bytes, or -1 when there is no console to read.
long read_console_input(char *data, std::size_t size);

/// True for an argument that asks for help in this platform's own spelling
/// besides --help, such as /? on Windows.
bool is_native_help_switch(std::string_view arg);

/// True for an argument written as an option in this platform's spelling:
/// beginning with "-", or on Windows also "/".
bool is_option(std::string_view arg);

} // namespace tarvello::platform
