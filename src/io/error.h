#pragma once

// The errors of a run, and what every line on stderr shares: "tarvello: ",
// paths as the platform writes them, causes, and quoted text that cannot steer
// the terminal. A message is written where it is raised; only shared words live here.

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvello {

/// The longest line a listing or table may hold, without its line break.
constexpr std::size_t kMaxLine = 999;

/// Why a file or a standard stream could not be used: an error the system
/// reports, or one the tool finds itself (Own). The default is no failure.
class Cause {
public:
  enum class Own {
    none,
    not_regular,
    symbolic_link,
    read_only,
    others_file,
    mount_point,
    utf16,
    widened
  };

  Cause() = default;
  static Cause system(int err) { return Cause(err, Own::none); }
  static Cause own(Own what) { return Cause(0, what); }

  bool failed() const { return err_ != 0 || own_ != Own::none; }
  bool is(Own what) const { return own_ == what; }
  bool lies_with_the_system() const; ///< as platform::lies_with_the_system
  bool missing() const;              ///< the file, or a folder on its path, does not exist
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
  /// Where the line may go: not to a console stream that is one of the run's files.
  enum class Shown { on_stderr, on_stdout, nowhere };

  explicit Fatal(const std::string &what, Shown shown = Shown::on_stderr)
      : std::runtime_error(what), shown_(shown) {}
  Shown shown() const { return shown_; }

private:
  Shown shown_;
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
/// For a missing `path`, "there is a PATH.EXT: ..." between `before` and `after` when
/// such a file stands beside it, as Explorer shows "function.txt" for "function.txt.txt".
std::string extension_hint(std::string_view path, std::string_view before,
                           std::string_view after = "");
/// "drop" where a window opened for the tool alone, as a folder dropped on it opens one, else
/// "give".
std::string give();
/// Whether `name` is `base` and one more extension, as "ai.obj.txt" for "ai.obj".
bool one_more_extension(std::string_view name, std::string_view base);

/// Whether `text` is valid UTF-8.
bool is_utf8(std::string_view text);
/// `text` with each character that draws nothing or moves text as "?": controls, bytes
/// that are no valid UTF-8, the line and paragraph separators, format characters but joiners.
std::string printable(std::string_view text);

/// "tarvello: TEXT" and its line break; written on `err`, or as "tarvello: warning: TEXT".
std::string error_line(std::string_view text);
void print_error(std::ostream &err, std::string_view text);
void print_warning(std::ostream &err, std::string_view text);

} // namespace message

} // namespace tarvello
