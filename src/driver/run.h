#pragma once

#include "driver/dialogue.h"
#include "platform/platform.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvello {

/// Runs the tool as a process: in the working directory, on the standard
/// descriptors, with the command-line arguments. Returns the exit status: 0
/// when the listing was rewritten to its end or help was given, 1 after an error.
int run_conversion(int argc, const char *const *argv);

/// The same run on the given console, with the arguments after the tool's name.
int run_conversion(const Console &console, const std::vector<std::string_view> &args = {});

// The process around a run (process.cpp): memory held back for the error of
// a failed allocation, standard descriptors that were closed, and the console
// window that a double-click made, kept open until Enter.

/// True when the console window was made for this process alone (a
/// double-click) and a person types into it: it would close, with any error in
/// it, as the tool exits. Never in a console of the user's, or off Windows.
bool should_keep_window_open(const platform::ConsoleFacts &facts);

/// The keys typed into the console window itself, apart from standard input,
/// which may have ended (Ctrl-Z) or hold keys typed while the tool worked.
class ConsoleKeys {
public:
  ConsoleKeys() = default;
  ConsoleKeys(const ConsoleKeys &) = delete;
  ConsoleKeys &operator=(const ConsoleKeys &) = delete;
  virtual ~ConsoleKeys() = default;
  /// Drops what was typed and not yet read.
  virtual void drop_typed_ahead() { platform::drop_console_input(); }
  /// Reads typed bytes as the console hands them out; -1 when it cannot.
  virtual long read(char *data, std::size_t size) { return platform::read_console_input(data, size); }
};

/// Asks for Enter and waits for one typed after the question, whatever was
/// typed before it or how standard input ended. Returns at once when the
/// console cannot be read, as no one could answer.
void wait_for_enter(ConsoleKeys &keys, OutBuffer &screen);

} // namespace tarvello
