#pragma once

// The errors of a run, and what every line the tool writes on stderr shares:
// "tarvello: ", paths as the platform writes them, causes, and quoted text
// that cannot steer the terminal. A message is written where it is raised;
// only the words that several places use live here.

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvello {

/// Why a file or a standard stream could not be used: an error the system
/// reports, or a cause the tool finds itself. The default is no failure.
class Cause {
public:
  /// The causes the system has no error number for.
  enum class Own {
    none,
    not_regular_file,
    symbolic_link,
    read_only,
    another_users_file,
    mount_point,
    utf16,
    widened
  };

  Cause() = default;
  static Cause system(int err) { return Cause(err, Own::none); }
  static Cause own(Own what) { return Cause(0, what); }

  bool failed() const { return err_ != 0 || own_ != Own::none; }
  bool is(Own what) const { return own_ == what; }
  /// Whether the failure lies with the system (too many open files, no
  /// memory, a failing disk) rather than with the file, which may be missing,
  /// forbidden or of the wrong kind.
  bool lies_with_the_system() const;
  /// Whether the file, or a folder on its path, does not exist.
  bool missing() const;
  std::string text() const;

private:
  Cause(int err, Own own) : err_(err), own_(own) {}
  int err_ = 0;
  Own own_ = Own::none;
};

/// An error that ends the run. Thrown anywhere, caught once in run_conversion,
/// which prints it as one line and exits with status 1.
class Fatal : public std::runtime_error {
public:
  /// Where the line may go: a console stream that is one of the run's files
  /// must not be written, so the line goes to the other one, or nowhere.
  enum class Shown { on_stderr, on_stdout, nowhere };

  explicit Fatal(const std::string &what, Shown shown = Shown::on_stderr)
      : std::runtime_error(what), shown_(shown) {}
  Shown shown() const { return shown_; }

private:
  Shown shown_;
};

/// A file that could not be read other than at its end, "cannot read PATH:
/// CAUSE". It may be caught: a lookup puts the listing line before it.
class ReadFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace message {

/// What begins every line the tool writes on stderr.
inline constexpr std::string_view kTool = "tarvello: ";
/// The cause of a failed allocation, which a line must show even with no memory at all.
inline constexpr std::string_view kOutOfMemory = "out of memory";

/// A path as the platform writes it: every path in a message goes through here.
std::string shown(std::string_view path);
/// "path:line", as an error names a line and the report lists one.
std::string position(std::string_view path, std::int64_t line);
/// "path:line: what".
std::string at_line(std::string_view path, std::int64_t line, std::string_view what);
/// "cannot VERB NAME: CAUSE", as in "cannot read ai.obj: No such file or directory".
std::string cannot(std::string_view verb, std::string_view name, const Cause &cause);
std::string same_file(std::string_view output, std::string_view input);
/// The numbers an answer or a listing may hold, and a sum may reach: "-2147483648 to 2147483647".
std::string range();
std::string line_too_long(std::string_view path, std::int64_t line);
/// " in FOLDER", the working folder, or nothing when it cannot be told.
std::string in_folder();
/// For a missing `path`, "there is a PATH.EXT: ..." between `before` and
/// `after` when a file of the same name and one more extension stands beside
/// it, as Explorer shows "function.txt" for "function.txt.txt"; else nothing.
std::string extension_hint(std::string_view path, std::string_view before, std::string_view after = "");

/// `text` with each character that draws nothing or moves text as "?", as
/// every message shows it: controls, bytes that are no valid UTF-8, the line
/// and paragraph separators and the format characters but the joiners.
std::string printable(std::string_view text);

/// "tarvello: TEXT" and its line break.
std::string error_line(std::string_view text);
/// Writes "tarvello: TEXT" as one line on `err`.
void print_error(std::ostream &err, std::string_view text);
/// Writes "tarvello: warning: TEXT" as one line on `err`.
void print_warning(std::ostream &err, std::string_view text);

} // namespace message

} // namespace tarvello
