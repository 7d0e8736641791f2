#pragma once

#include "driver/dialogue.h"
#include "platform/platform.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarvello {

/// Runs the tool as a process. Returns the exit status: 0 when the listing was
/// rewritten to its end or help was given, 1 after an error.
int run_conversion(int argc, const char *const *argv);

/// The same run on the given console, with the arguments after the tool's name.
int run_conversion(const Console &console, const std::vector<std::string_view> &args = {});

// In process.cpp, the process around a run.

/// What a run leaves, said last in a window that a double-click opened, where its exit status
/// shows nowhere: whether the result was written, and whether the last one is `kept` beside it.
std::string window_outcome(int status, bool kept);

/// The keys typed into the console window itself, apart from standard input.
class ConsoleKeys {
public:
  ConsoleKeys() = default;
  ConsoleKeys(const ConsoleKeys &) = delete;
  ConsoleKeys &operator=(const ConsoleKeys &) = delete;
  virtual ~ConsoleKeys() = default;
  virtual void drop_typed_ahead() { platform::drop_console_input(); }
  virtual long read(char *data, std::size_t size) {
    return platform::read_console_input(data, size);
  }
};

/// Shows `outcome`, asks for Enter and waits for one typed after the question; at once when the
/// console cannot be read.
void wait_for_enter(ConsoleKeys &keys, OutBuffer &screen, std::string_view outcome);

} // namespace tarvello
