#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvello::testing {

/// Names each case of a table by its `name`.
inline constexpr auto by_name = [](const auto &info) { return std::string(info.param.name); };

/// A fresh scratch directory, removed at the end unless the test failed, so a
/// failing end-to-end run can be looked at afterwards.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;

  const std::filesystem::path &path() const { return path_; }
  void write(const std::string &name, const std::string &bytes) const;
  std::string read(const std::string &name) const;
  /// Writes the four reference tables, empty unless given.
  void write_tables(const std::string &function = "", const std::string &handler = "",
                    const std::string &push_event = "", const std::string &fetch_id = "") const;

private:
  std::filesystem::path path_;
};

/// What a run must leave in a file: these exact bytes, no file at all, or
/// anything (a device, or a file the case is not about).
class Expected {
public:
  Expected(std::string bytes)
      : kind_(Kind::bytes), bytes_(std::move(bytes)) {}         // NOLINT: cases give text
  Expected(const char *bytes) : Expected(std::string(bytes)) {} // NOLINT: the same
  static Expected absent() { return Expected(Kind::absent); }
  static Expected not_checked() { return Expected(Kind::not_checked); }

  /// Checks the file `name` in `dir` as a test expectation.
  void check(const ScratchDir &dir, const std::string &name) const;

private:
  enum class Kind { bytes, absent, not_checked };
  explicit Expected(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string bytes_;
};

inline const Expected kAbsent = Expected::absent();
inline const Expected kNotChecked = Expected::not_checked();

/// How many named new files, "ai_fixed.obj.RANDOM.part", stand in `dir`.
int new_files_left(const ScratchDir &dir);

struct ToolRun {
  int status = -1;
  std::string out;
  /// stderr; from the Windows build read as the other builds write it, with
  /// LF line ends and "/" in the tables' paths, so one expectation serves both
  std::string err;
  std::string raw_err; ///< stderr exactly as written
  std::string held;    ///< its last line, "tarvello: the result holds ...", apart from `err`
};

/// Whether the tests run the Windows build (under wine).
bool windows_build();

/// A cause in the words of the system that the tested build runs on.
std::string cause(const std::string &posix, const std::string &windows);

/// The folder `dir` as the tested build writes it.
std::string folder_as_written(const ScratchDir &dir);
/// `text` with the scratch folder, as the tool writes it, for "<folder>".
std::string in_folder(std::string text, const ScratchDir &dir);

/// How the shell starts the tool, beyond its folder and its answers.
struct Shell {
  std::string args;
  std::string setup;   ///< commands before it, such as "ulimit -f 8;"
  std::string wrapper; ///< a command that runs it, such as "timeout 10"
  std::string input;   ///< stdin instead of the answers, such as "<&-" for closed
  std::string output;  ///< stdout instead of a file: ">&-" for closed, or "| head -c 1" for a pipe
  std::string error;   ///< stderr instead of a file, such as "2>vars/handler.txt"
  std::string program; ///< a program that starts the tool instead of the tool itself

  // Each sets one field, so that a case says its shell in one expression, as data.
  Shell &with_args(std::string v) { return set(args, std::move(v)); }
  Shell &under(std::string v) { return set(wrapper, std::move(v)); }
  Shell &in(std::string v) { return set(input, std::move(v)); }
  Shell &out(std::string v) { return set(output, std::move(v)); }
  Shell &errs(std::string v) { return set(error, std::move(v)); }
  Shell &by(std::string v) { return set(program, std::move(v)); }

private:
  Shell &set(std::string &field, std::string v) {
    field = std::move(v);
    return *this;
  }
};

/// A shell that runs `setup`, commands such as "ln -s a b;", in the folder before the tool.
inline Shell sh(std::string setup = "") {
  Shell shell;
  shell.setup = std::move(setup);
  return shell;
}

/// What a command run in the folder after the run must print: a check said as data.
struct Printed {
  std::string command, output;
};
/// What `command` prints, run in `dir`.
std::string output_of(const ScratchDir &dir, const std::string &command);
/// Checks each of `checks` in `dir`.
void expect_printed(const ScratchDir &dir, const std::vector<Printed> &checks);

/// The command that starts the tested build, as a shell reads it.
std::string tool_command();

/// Runs the built tool in `dir` with `answers` on its standard input.
ToolRun run_tool(const ScratchDir &dir, const std::string &answers, const Shell &shell = {});

/// Joins lines, each ended by CR LF, as a listing or table file holds them.
std::string crlf(const std::vector<std::string> &lines);

/// A listing: the line "H", then `count` times `line`, each ended by CR LF.
std::string listing_of(std::size_t count, const std::string &line);

/// The console output of a run that reached the end: banner, both prompts and
/// `passes` progress messages.
std::string screen_after(int passes);

} // namespace tarvello::testing
