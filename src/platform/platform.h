#pragma once

// Everything the tool asks of the operating system: platform-posix.cpp and platform-win32.cpp
// each do each job their own way, and no other file tests the platform. An error code here is
// the platform's own: errno on POSIX; on Windows the system's code, or, kept apart, the C runtime's
// errno.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tarvello::platform {

constexpr int kStdin = 0, kStdout = 1, kStderr = 2;

/// Holds a closed standard descriptor by a stand-in, and makes a write to a pipe with no reader, or
/// past the file-size limit, fail instead of ending the process. Returns 0 or the error code.
int prepare_process();

/// The platform's error code of a failure the standard library reports, or 0.
int error_code_of(const std::error_code &failed);

/// Opens `path` to read its bytes; with `no_wait`, at once even for a FIFO
/// with no writer. Returns 0 and sets `fd`, or the error code.
int open_for_reading(const char *path, bool no_wait, int &fd);

/// What stands at a name, or is open as a descriptor, as the file system holds it now, past any
/// cache, from one look.
struct Look {
  enum class Kind { missing, regular, fifo, link, folder, other };
  Kind kind = Kind::missing;
  int err = 0; ///< why the look failed, where the system failed: never "nothing there"
  std::uint64_t device = 0, index = 0;       ///< a regular file's or a FIFO's, which tell it
  std::int64_t size = 0;                     ///< a regular file's size in bytes
  std::int64_t seconds = 0, nanoseconds = 0; ///< and when it was last written
  /// A regular file's permission bits, never set-user-ID and the like, and its owner and group,
  /// where the platform has them.
  std::uint32_t mode = 0, owner = 0, group = 0;
  bool read_only = false;   ///< no write permission for its owner: refused for every user
  bool others = false;      ///< another user's, whose place this user may not take
  bool mount_point = false; ///< a file mounted there, which no rename can replace
  int unwritable = 0;       ///< for a name looked at itself, why this user may not write it, if so

  bool file() const { return kind == Kind::regular || kind == Kind::fifo; }
  bool same_file(const Look &other) const {
    return file() && other.file() && device == other.device && index == other.index;
  }
  /// Whether both found the same: one file of one size and time, or nothing. A look that failed
  /// found nothing to compare: it is never the same as one that did not.
  bool operator==(const Look &other) const {
    return err == other.err && file() == other.file() && device == other.device &&
           index == other.index && size == other.size && seconds == other.seconds &&
           nanoseconds == other.nanoseconds;
  }
  bool operator!=(const Look &other) const { return !(*this == other); }
};
Look look(int fd);
/// Whether a look at a name sees a link there, or follows it.
enum class Link { followed, itself };
/// The same through `path`; nothing when it leads nowhere.
Look look(const char *path, Link link = Link::followed);

/// How every name of the run's own ends.
constexpr std::string_view kPart = ".part";
/// "TARGET.RANDOM.part": a name beside `target` that no other program can plant ahead of the run.
inline std::string new_file_name(const char *target) {
  std::uint64_t random = 0;
  try {
    std::random_device device;
    random = (std::uint64_t{device()} << 32) ^ device();
  } catch (const std::exception &) { // no source of randomness: the clock, as the names are retried
    random =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = std::string(target) + ".";
  for (int i = 0; i < 16; ++i, random >>= 4) name += kDigits[random & 15];
  return name + std::string(kPart);
}

/// Writes all of `bytes`, as read_some reads. Returns 0 or the error code.
int write_all(int fd, std::string_view bytes);

class Files;

/// The run's new file in the working folder: open to this user alone, made
/// exclusively, put in its target's place only when whole. Where the file
/// system can, it has no name until it is sealed; else a stop that would end the
/// process (a default-fatal signal; on Windows a console event or the closing
/// of its handle) removes it first.
class NewFile {
public:
  /// The step that failed: a write, the naming, the replacing, or a part of the old file that
  /// the new one could not be given.
  enum class Step { none, write, name, replace, permissions, owner, group, access_list, attribute };
  struct Failure {
    Step step = Step::none;
    int err = 0; ///< 0 where a part was set but the new file came out open to more users
    std::string attribute{}; ///< the attribute's name, for Step::attribute
    bool held_open = false;  ///< refused as Windows refuses a file another program holds open
  };

  NewFile() = default;
  virtual ~NewFile() { abandon(); }
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;

  /// Makes the file, to take the place of `target`. Returns 0 or the error code.
  virtual int make(const char *target);
  virtual int write(std::string_view bytes) { return write_all(fd_, bytes); }
  /// Gives the file what the platform keeps of `from`, what stood at the target
  /// when it was looked at (mode, access list, attributes, group, for the
  /// superuser the owner), never open to more users than `from`; syncs it,
  /// names it and closes it.
  virtual Failure seal(const Look &from);
  /// Puts the sealed file at its target through `files`, as replace_keeping() does.
  virtual Failure swap_in(Files &files, std::string &displaced);
  /// Closes and removes the file if it was not put in place. Returns 0 or the error code.
  virtual int abandon() noexcept;
  const std::string &name() const { return path_; }

protected:
  int fd_ = -1;
  const char *target_ = "";
  std::string path_;
};

/// What Files::exchange_files() returns where the file system has no exchange.
constexpr int kNoExchange = -3;
/// Whether `err` says that a file or a folder on its path does not exist.
bool is_missing(int err);

/// Holds every stop (a signal that would end the process; on Windows a console event) while
/// `held`, so that the files a run moves stand at their names before it ends; once let go, a stop
/// that came meanwhile ends the process.
void hold_stops(bool held);

/// What Files::hold_folder() returns when another process holds the folder,
/// and when the folder lets no file in it be renamed or removed (append-only).
constexpr int kFolderBusy = -1, kFolderFixed = -2;
/// Lets go of the working folder, once the run's files stand in place.
void let_go_of_working_folder();

/// Everything the guard and the output file ask of the working folder: looks, moves, removals, the
/// new file, the listing and the sync. The system's, in each platform's file; in a test, a disk in
/// memory, so that the steps are tested in any order with no mount or injected fault. Each returns
/// 0 or the error code but where it says otherwise.
class Files {
public:
  Files() = default;
  Files(const Files &) = delete;
  Files &operator=(const Files &) = delete;
  virtual ~Files() = default;
  virtual Look look(const char *path, Link link) { return platform::look(path, link); }
  virtual Look look(int fd) { return platform::look(fd); }
  /// Opens the listing at `path` to read it, as open_for_reading() does, and sets `fd`.
  virtual int open_for_reading(const char *path, int &fd) {
    return platform::open_for_reading(path, false, fd);
  }
  /// Holds the working folder for this process alone until it ends, however it
  /// ends: no lock file is left behind. Where the file system has no locks, the
  /// run goes on without. Returns 0, kFolderBusy, kFolderFixed or the error code.
  virtual int hold_folder();
  /// Renames `from` to `to`; where `replacing` is false, fails with the platform's
  /// "exists" rather than replace a file at `to`, on every file system.
  virtual int move_file(const char *from, const char *to, bool replacing);
  /// Swaps the names of two files in one step. Returns 0, kNoExchange or the error code.
  virtual int exchange_files(const char *a, const char *b);
  /// Removes the file at `path`; a missing file is 0.
  virtual int remove_file(const char *path);
  virtual std::unique_ptr<NewFile> new_file() { return std::make_unique<NewFile>(); }
  /// Makes the renames in the working folder last through a loss of power.
  virtual int sync_folder();
  /// Puts the names in the working folder in `names`.
  virtual int list_folder(std::vector<std::string> &names);
};

/// Moves what stands at `target` to a name of the run's own, set in `displaced` (empty where
/// nothing stood there). Returns 0 or the error code.
inline int move_aside(Files &files, const char *target, std::string &displaced) {
  displaced = new_file_name(target);
  const int err = files.move_file(target, displaced.c_str(), false);
  if (err != 0) displaced.clear();
  return is_missing(err) ? 0 : err;
}

/// Puts `from` at `target`. What stood there is not destroyed: it takes a name of the run's own,
/// set in `displaced` (empty where nothing stood there), by one exchange where the file system
/// can; else it is moved aside and `from` takes the free name, never replacing what came there
/// meanwhile. Returns 0 or the error code; `displaced` then names what is still aside.
inline int replace_keeping(Files &files, const char *from, const char *target,
                           std::string &displaced) {
  int err = files.exchange_files(from, target);
  displaced = err == 0 ? from : "";
  if (err != kNoExchange && !is_missing(err)) return err;
  if ((err = move_aside(files, target, displaced)) != 0) return err;
  err = files.move_file(from, target, false);
  if (err != 0 && !displaced.empty() && files.move_file(displaced.c_str(), target, false) == 0)
    displaced.clear();
  return err;
}

/// Reads up to `size` bytes, retrying an interrupted call and waiting on a non-blocking
/// standard descriptor. Returns the count (0 at the end) or minus the error code.
long read_some(int fd, char *data, std::size_t size);
/// Returns 0 or the error code, which may report a lost write.
int close_descriptor(int fd);

bool is_terminal(int fd);

std::string describe_error(int err);
/// Whether `err` lies with the system (too many open files, no memory, a failing
/// disk) rather than with a file: missing, forbidden, held or of the wrong kind.
bool lies_with_the_system(int err);

/// `path`, written with "/" between its parts, as this platform writes it.
std::string native_path(std::string_view path);
/// Whether two file names are one here: on Windows, whatever their case.
bool same_name(std::string_view a, std::string_view b);

/// The arguments after the tool's name, in UTF-8 (on Windows, read as wide characters).
std::vector<std::string> arguments(int argc, const char *const *argv);

/// The words that differ here: the help's switches and manual, the end of the answers, and the
/// console streams' names, as users of each system know them.
struct HelpWords {
  std::string_view usage; ///< such as "Usage: tarvello [--help | -h | --version]"
  std::string_view
      documentation; ///< where the installed manual is, such as "the man page, man tarvello"
  std::string_view input_ended; ///< such as "standard input ended before a number was given"
  std::string_view streams[3];  ///< such as "standard input", "standard output", "standard error"
};
HelpWords help_words();

/// Whether the console window was made for this process alone, as a double-click makes one, and a
/// person types into it: it would close, with any error in it, as the tool exits.
bool window_closes_with_the_tool();

/// Drops or reads what was typed into the console window itself, not standard
/// input; the read returns the count of bytes, or -1 when there is no console.
void drop_console_input();
long read_console_input(char *data, std::size_t size);

/// Whether an argument is the platform's own help switch (/? on Windows), and
/// whether it is an option ("-", and on Windows "/").
bool is_native_help_switch(std::string_view arg);
bool is_option(std::string_view arg);

} // namespace tarvello::platform
