// --help and --version answer before any file is touched; the Windows window
// stays open only when a double-click made it.
#include "driver/run.h"
#include "platform/platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {
namespace {

using testing::run_tool;
using testing::ScratchDir;

struct InformationCase {
  const char *name;
  std::string args;
  bool files; // ai.obj and an old ai_fixed.obj are present
  std::string begins;
  int status = 0;
  std::string err{};
};

class Information : public ::testing::TestWithParam<InformationCase> {};

TEST_P(Information, IsPrintedAndNoFileIsTouched) {
  const InformationCase &c = GetParam();
  const ScratchDir dir;
  if (c.files) {
    dir.write("ai.obj", "L1\r\n");
    dir.write("ai_fixed.obj", "old\r\n");
  }
  const auto run = run_tool(dir, "1 1", testing::sh().with_args(c.args));
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out.rfind(c.begins, 0), 0U) << run.out;
  EXPECT_EQ(run.out.empty(), c.begins.empty()) << run.out;
  (c.files ? testing::Expected("old\r\n") : testing::kAbsent).check(dir, "ai_fixed.obj");
}

const std::string kUsage =
    std::string("Usage: tarvello [FOLDER | FOLDER") +
    (testing::windows_build() ? "\\ai.obj] | [--help | -h | /? | " : "/ai.obj] | [--help | -h | ") +
    "--version]\n\nRewrites the script listing ai.obj";

INSTANTIATE_TEST_SUITE_P(
    Arguments, Information,
    ::testing::Values(
        InformationCase{"Help", "--help", true, kUsage},
        InformationCase{"HelpInAnEmptyFolder", "--help", false, kUsage},
        InformationCase{"ShortHelp", "-h", true, kUsage},
        InformationCase{"Version", "--version", true, "tarvello " TARVELLO_VERSION "\n"},
        InformationCase{"FirstRequestWins", "x --version --help", false,
                        "tarvello " TARVELLO_VERSION "\n"},
        // A misspelt request must not start a run.
        InformationCase{"AnUnknownOneIsAnError", "x --hlep", true, "", 1,
                        "tarvello: unknown option \"--hlep\"; see tarvello --help\n"}),
    testing::by_name);

TEST(Options, HelpFitsThePlatform) {
  const ScratchDir dir;
  const std::string help = run_tool(dir, "", testing::sh().with_args("--help")).out;
  const bool windows = testing::windows_build();
  EXPECT_NE(help.find(windows ? "vars\\function.txt" : "vars/function.txt"), std::string::npos);
  EXPECT_NE(help.find(windows ? "Full documentation: README.txt"
                              : "Full documentation: the man page, man tarvello"),
            std::string::npos);
}

/// A console whose output cannot be had: the allocation for it fails.
struct NoMemory : Sink {
  void write(std::string_view) override { throw std::bad_alloc(); }
};

TEST(Memory, AFailedAllocationIsOneErrorLine) {
  ConsoleInput in("");
  NoMemory out;
  std::ostringstream err;
  EXPECT_EQ(run_conversion(Console{in, out, err, false}, {"--version"}), 1);
  EXPECT_EQ(err.str(), "tarvello: out of memory\n");
}

// What a double-clicked run's window says last, as its exit status shows nowhere.
TEST(Window, SaysLastWhetherTheResultWasWritten) {
  EXPECT_EQ(window_outcome(0, true),
            "The result is written to ai_fixed.obj; the last one is kept in ai_fixed.obj.bak. ");
  EXPECT_EQ(window_outcome(0, false), "The result is written to ai_fixed.obj. ");
  EXPECT_EQ(window_outcome(1, true), "No result was written to ai_fixed.obj. ");
}

/// A console that hands out what was typed before the question, until it is
/// dropped, then each of `typed` in turn, then fails as a closed console does.
struct TypedKeys : ConsoleKeys {
  std::string ahead;
  std::vector<std::string> typed;
  std::size_t reads = 0;
  void drop_typed_ahead() override { ahead.clear(); }
  long read(char *data, std::size_t) override {
    const std::string next = !ahead.empty()         ? std::exchange(ahead, "")
                             : reads < typed.size() ? typed[reads++]
                                                    : "";
    std::copy(next.begin(), next.end(), data);
    return next.empty() ? -1 : static_cast<long>(next.size());
  }
};

struct WaitCase {
  const char *name;
  std::string ahead;
  std::vector<std::string> typed;
  std::size_t reads; // of `typed` before the wait ends
};

class WaitForEnter : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitForEnter, EndsOnlyAtAnEnterTypedAfterTheQuestion) {
  TypedKeys keys;
  keys.ahead = GetParam().ahead;
  keys.typed = GetParam().typed;
  TextSink screen;
  {
    OutBuffer out(screen);
    wait_for_enter(keys, out, "No result was written to ai_fixed.obj. ");
  }
  EXPECT_EQ(screen.text,
            "No result was written to ai_fixed.obj. Press Enter to close this window.");
  EXPECT_EQ(keys.reads, GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WaitForEnter,
    ::testing::Values(WaitCase{"EnterTypedAheadIsDropped", "\r\n", {"x", "\r\n", "later\r\n"}, 2},
                      WaitCase{"CtrlZIsNoEnter", "", {"\x1a", "\r\n"}, 2},
                      WaitCase{"AConsoleThatCannotBeReadEndsIt", "", {}, 0}),
    testing::by_name);

} // namespace
} // namespace tarvello
