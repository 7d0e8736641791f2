#include "driver/run.h"

#include "driver/guard.h"
#include "io/error.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <utility>

namespace tarvello {

void wait_for_enter(ConsoleKeys &keys, OutBuffer &screen, std::string_view outcome) {
  try {
    screen.put(outcome);
    screen.put("Press Enter to close this window.");
    screen.flush();
  } catch (const std::exception &) {
    return; // the window shows nothing: there is no one to wait for
  }
  keys.drop_typed_ahead();
  std::array<char, 64> typed{};
  for (long got = 0; (got = keys.read(typed.data(), typed.size())) > 0;)
    if (std::memchr(typed.data(), '\n', static_cast<std::size_t>(got)) != nullptr) return;
}

/// Memory held back so that a failed allocation can still be reported: a throw with none ends the
/// process.
static char *reserve = nullptr;
constexpr std::size_t kReserve = std::size_t{64} * 1024;

[[noreturn]] static void release_reserve() {
  std::free(std::exchange(reserve, nullptr));
  throw std::bad_alloc();
}

/// By malloc: a failed nothrow new may still throw inside, which needs memory.
static bool hold_reserve() {
  reserve = static_cast<char *>(std::malloc(kReserve));
  std::set_new_handler(release_reserve);
  return reserve != nullptr;
}

std::string window_outcome(int status, bool kept) {
  if (status != 0) return "No result was written to " + message::shown(kFixed) + ". ";
  return "The result is written to " + message::shown(kFixed) +
         (kept ? "; the last one is kept in " + message::shown(kBackup) : "") + ". ";
}

static int run_process(int argc, const char *const *argv) {
  ConsoleInput in(platform::kStdin);
  DescriptorSink out(platform::kStdout, platform::help_words().streams[1].data());
  using platform::is_terminal;
  const bool asked = is_terminal(platform::kStdin), shown = asked && is_terminal(platform::kStdout);
  const Console console{in,    out,   std::cerr,
                        asked, shown, asked && !shown && is_terminal(platform::kStderr)};
  const std::vector<std::string> words = platform::arguments(argc, argv);
  const std::vector<std::string_view> args(words.begin(), words.end());
  const int status = run_conversion(console, args);
  platform::let_go_of_working_folder(); // before any wait: the folder may be dropped again
  if (platform::window_closes_with_the_tool()) {
    ConsoleKeys keys;
    OutBuffer screen(out);
    std::error_code unknown;
    wait_for_enter(keys, screen, window_outcome(status, std::filesystem::exists(kBackup, unknown)));
  }
  return status;
}

int run_conversion(int argc, const char *const *argv) {
  if (const int err = platform::prepare_process(); err != 0) {
    message::print_error(
        std::cerr, message::cannot("hold", "a closed standard descriptor", Cause::system(err)));
    return 1;
  }
  if (!hold_reserve()) { // no memory at all: not even for an exception or a message
    for (const std::string_view part :
         {message::kTool, message::kOutOfMemory, std::string_view("\n")})
      platform::write_all(platform::kStderr, part);
    return 1;
  }
  try {
    return run_process(argc, argv);
  } catch (const std::bad_alloc &) { // before the run could catch it, or after
    message::print_error(std::cerr, message::kOutOfMemory);
    return 1;
  }
}

} // namespace tarvello
