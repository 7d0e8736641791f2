// Runs the built tool in a scratch folder and checks its console, its exit
// status and the exact bytes of ai_fixed.obj.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {
namespace {

using testing::crlf;
using testing::kAbsent;
using testing::kNotChecked;
using testing::listing_of;
using testing::run_tool;
using testing::ScratchDir;
using testing::screen_after;
using testing::sh;
using testing::Shell;
using namespace std::string_literals;

const std::string kBanner = screen_after(0).substr(0, screen_after(0).find("Start"));
const std::string kAskL = "Start writing from entry (Lxx): ";
const std::string kAskS = "Start writing from entry (Sxx): ";
const std::string kInputEnded =
    "tarvello: " +
    testing::cause("standard input ended before a number was given",
                   "the answers ended (Ctrl+Z, or the end of the file) before a number was given");
/// What every error after ai_fixed.obj was emptied adds: where the last result is.
const std::string kEmptied = "; ai_fixed.obj is now empty\n";
const std::string kKept =
    "; ai_fixed.obj is now empty; the last result is kept in ai_fixed.obj.bak\n";

struct RunCase {
  const char *name;
  std::string listing;
  std::string answers;
  std::string fixed;
  std::string screen;
  std::string err{};
  Shell shell{};
  std::vector<testing::Printed> then{}; ///< further checks of the folder
  std::string held{};                   ///< the last line of stderr, where the case is about it
};

class Run : public ::testing::TestWithParam<RunCase> {};

TEST_P(Run, RewritesTheListingAndExitsZero) {
  const RunCase &c = GetParam();
  const ScratchDir dir;
  dir.write("ai.obj", c.listing);
  dir.write_tables();
  const auto run = run_tool(dir, c.answers, c.shell);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, c.screen);
  EXPECT_EQ(dir.read("ai_fixed.obj"), c.fixed);
  EXPECT_EQ(dir.read("ai.obj"), c.listing);
  testing::expect_printed(dir, c.then);
  if (!c.held.empty()) {
    EXPECT_EQ(run.held, "tarvello: the result holds " + c.held + "\n");
  }
}

const std::string k999(999, 'x');

/// The lines of the `nth` example in the man page's EXAMPLES, as the tool reads or writes them: a
/// shown "\t" is a tab, and "(an empty line)" is one.
std::vector<std::string> man_page_example(int nth) {
  std::ifstream page(TARVELLO_MAN_PAGE);
  std::vector<std::string> lines;
  bool examples = false, inside = false;
  int seen = -1;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH ", 0) == 0) examples = line == ".SH EXAMPLES";
    if (examples && (line == ".EX" || line == ".EE")) {
      inside = line == ".EX";
      seen += inside ? 1 : 0;
    } else if (examples && inside && seen == nth) {
      for (const auto &[roff, text] : {std::pair{R"(\\\\t)", "\t"},
                                       {R"(\\f[BPR]|\\&)", ""},
                                       {R"(\\e)", "\\"},
                                       {R"(\\-)", "-"},
                                       {R"(\(an empty line\))", ""}})
        line = std::regex_replace(line, std::regex(roff), text);
      lines.push_back(line);
    }
  }
  return lines;
}

/// What the man page's session shows on stderr: its warnings, and apart, the result it holds.
std::pair<std::string, std::string> man_page_report() {
  std::string warnings, held;
  for (const std::string &line : man_page_example(1)) {
    const std::string kHeld = "tarvello: the result holds ";
    if (line.rfind(kHeld, 0) == 0)
      held = line.substr(kHeld.size());
    else if (line.rfind("tarvello: ", 0) == 0)
      warnings += line + "\n";
  }
  return {warnings, held};
}

INSTANTIATE_TEST_SUITE_P(
    Listings, Run,
    ::testing::Values(
        RunCase{"EndsWithLineBreak",
                crlf({"HEADER", "L0", "S0.text"}),
                "100\n50\n",
                crlf({"HEADER", "L100", "S50.text", ""}),
                screen_after(3),
                "",
                {},
                {},
                "label entries L100 to L100 and string entries S50 to S50; a listing to follow "
                "starts at L101 and S51"},
        RunCase{"NegativeOffsets",
                crlf({"H", "L5", "L7", "S3.x"}),
                "-10 -5",
                crlf({"H", "L-5", "L-3", "S-2.x", ""}),
                screen_after(4),
                "",
                {},
                {},
                "label entries L-5 to L-3 and string entries S-2 to S-2; a listing to follow "
                "starts at L-2 and S-1"},
        RunCase{"HighestEntryHasNoNext",
                crlf({"H", "L2147483647", "S1.a"}),
                "0 0",
                crlf({"H", "L2147483647", "S1.a", ""}),
                screen_after(3),
                "",
                {},
                {},
                "label entries L2147483647 to L2147483647 and string entries S1 to S1; a listing "
                "to follow starts at S2"},
        // Copied as it stands, it is no entry: the jump to it leads nowhere.
        RunCase{
            "FirstLineLooksLikeAnEntry",
            crlf({"L5", "\tjump L5"}),
            "0 0",
            crlf({"L5", "\tjump L5", ""}),
            screen_after(2),
            "tarvello: warning: ai.obj:1: the first line is copied as it stands, though it is a "
            "label entry\ntarvello: warning: 1 label operand names no label entry of ai.obj, "
            "for 1 number\ntarvello: warning: \"L5\" at ai.obj:2\n",
            {},
            {},
            "no label entries and no string entries"},
        RunCase{"LastLineUnended", "HEADER\r\nL0\r\nS0.text", "100\n50\n",
                crlf({"HEADER", "L100", "S50.text"}), screen_after(2)},
        RunCase{"OneLineUnended", "X5", "1\n1\n", crlf({"X5"}), screen_after(0)},
        RunCase{"OneLineEnded", "X5\r\n", "1\n1\n", crlf({"X5", ""}), screen_after(1)},
        RunCase{"Empty", "", "1\n1\n", crlf({""}), screen_after(0)},
        // The first line is copied to the byte, a byte-order mark and all.
        RunCase{"FirstLineKeptToTheByte", "\xEF\xBB\xBFL5 x\r\nL1", "10 5",
                crlf({"\xEF\xBB\xBFL5 x", "L11"}), screen_after(1)},
        // Copied as it stands all the same where a rule would change it, and named.
        RunCase{"FirstLineCopiedAsItStands", "L0\r\nL0", "7 0", crlf({"L0", "L7"}), screen_after(1),
                "tarvello: warning: ai.obj:1: the first line is copied as it stands, though it is "
                "a label "
                "entry\n"},
        RunCase{"HeaderIsNoEntry", "Script for the guard\r\nL1", "7 0",
                crlf({"Script for the guard", "L8"}), screen_after(1)},
        RunCase{"FirstLineWithAStringOperand", "\tpush_string\tS1\r\nS1.a", "0 0",
                crlf({"\tpush_string\tS1", "S1.a"}), screen_after(1),
                "tarvello: warning: ai.obj:1: the first line is copied as it stands, though it is "
                "a line with a string operand\n"},
        RunCase{"FirstLineWithALabelOperand", "\tjump L1\r\nL1", "0 0", crlf({"\tjump L1", "L1"}),
                screen_after(1),
                "tarvello: warning: ai.obj:1: the first line is copied as it stands, though it is "
                "a line with a label operand\n"},
        RunCase{"EmptyLineInTheMiddle", "H\r\n\r\nL1", "100 0", crlf({"H", "", "L101"}),
                screen_after(2)},
        RunCase{"BareLineFeedsComeOutAsCrLf", "H\nL1\nS1.x\n", "1 1", crlf({"H", "L2", "S2.x", ""}),
                screen_after(3)},
        RunCase{"BytesKeptExactly", "H\r\n\ta\0b\r\x80\xff\r\nS1.\0\r\n"s, "0\n0\n",
                "H\r\n\ta\0b\r\x80\xff\r\nS1.\0\r\n\r\n"s, screen_after(3)},
        // The last line ends where bytes of an earlier block stand after it, digits here.
        RunCase{"LastNumberEndsWithTheListing", listing_of(7000, "L1234567") + "x\r\nL1", "0 0",
                listing_of(7000, "L1234567") + "x\r\nL1\r\n", screen_after(7002),
                "tarvello: warning: 1 label number has more than one label entry\ntarvello: "
                "warning: \"L1234567\" at ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, "
                "ai.obj:7, ai.obj:8, ai.obj:9, ai.obj:10, ai.obj:11, and 6990 more\n"},
        RunCase{"LongestLine", "H\r\n" + k999, "0 0", crlf({"H", k999}), screen_after(1)},
        RunCase{"AllRenumberingRules",
                crlf({"H", "\tjump L3", "\tpush_string\tS2", "L1", "S1.a", "\tret"}), "10\n5\n",
                crlf({"H", "\tjump L13", "\tpush_string\tS7", "L11", "S6.a", "\tret", ""}),
                screen_after(6),
                "tarvello: warning: 1 label operand names no label entry of ai.obj, for 1 number\n"
                "tarvello: warning: \"L3\" at ai.obj:2\n"
                "tarvello: warning: 1 string operand names no string entry of ai.obj, for 1 "
                "number\ntarvello: warning: \"S2\" at ai.obj:3\n"},
        // The man page's example, read from it, to the byte.
        RunCase{"ManPageExample",
                crlf(man_page_example(0)),
                "100 50",
                crlf(man_page_example(2)),
                screen_after(9),
                man_page_report().first,
                sh("printf '\\tfunc_call\\t0x0105\\tOpenGate\\r\\n' >vars/function.txt; printf "
                   "'\\thandler 0x2A OnOpen\\r\\n' >vars/handler.txt; printf '\\tpush_event\\t// "
                   "OnAlarm\\r\\n\\tpush_int\\t21\\r\\n' >vars/push_event.txt;"),
                {},
                man_page_report().second},
        RunCase{"TextLeftAfterTheAnswersIsNamed", "H\r\nL1", "1 1 7 \t\nlater\n", crlf({"H", "L2"}),
                screen_after(1),
                // Again at the end, as the progress lines scroll the first out of sight.
                "tarvello: warning: ignored after the answers: \"7\"\n"
                "tarvello: warning: ignored after the answers: \"7\"\n"},
        // An operand line with no operand is copied by its rule too: no warning.
        RunCase{"FirstLineThatNoRuleWouldChange", "\tbranch_true\r\nL1", "10 5",
                crlf({"\tbranch_true", "L11"}), screen_after(1)},
        RunCase{"DotIsTheWorkingFolder", "H\r\nL1", "1 1", crlf({"H", "L2"}), screen_after(1), "",
                sh().with_args(".")},
        RunCase{"BareListingIsInTheWorkingFolder", "H\r\nL1", "1 1", crlf({"H", "L2"}),
                screen_after(1), "", sh().with_args("ai.obj")},
        // A run moves the last result to ai_fixed.obj.bak; an empty ai_fixed.obj is no result,
        // so an older one stays.
        RunCase{"BackupIsTheLastResult",
                "H\r\n",
                "1 1",
                "H\r\n\r\n",
                screen_after(1),
                "",
                sh("printf old >ai_fixed.obj; printf older >ai_fixed.obj.bak;"),
                {{"cat ai_fixed.obj.bak", "old"}}},
        RunCase{"BackupIsKeptOverAnEmptyResult",
                "H\r\n",
                "1 1",
                "H\r\n\r\n",
                screen_after(1),
                "",
                sh(": >ai_fixed.obj; printf older >ai_fixed.obj.bak;"),
                {{"cat ai_fixed.obj.bak", "older"}}}),
    testing::by_name);

// A folder or its ai.obj given as the argument is where the run works, as if
// started there; any other file, or a second argument, is refused untouched.
TEST(Arguments, NameTheFolderToWorkIn) {
  const ScratchDir dir;
  const std::string name = dir.path().filename().string();
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {name, 0, ""},
      {name + "/ai.obj", 0, ""},
      {name + "/vars/function.txt", 1,
       "tarvello: " + name +
           "/vars/function.txt: the listing is always ai.obj; give its folder instead\n"},
      {name + "/ai.obj.txt", 1,
       "tarvello: " + name +
           "/ai.obj.txt: the listing is always ai.obj; give its folder instead (Windows may "
           "hide its last extension: rename it ai.obj)\n"},
      // Two more extensions are no hidden one.
      {name + "/ai.obj.txt.gz", 1,
       "tarvello: " + name +
           "/ai.obj.txt.gz: the listing is always ai.obj; give its folder instead\n"},
      // Two that exist are two items, as dropped together.
      {name + " " + name + "/vars", 1, "tarvello: " + name + "/vars: give one folder at a time\n"},
      {name + "/my games", 1,
       "tarvello: games: give one folder only; put a name with blanks in quotes: tarvello \"" +
           name + "/my games\"\n"},
      {name + "/answers.txt", 1,
       "tarvello: " + name + "/answers.txt: to give answers from a file: tarvello < " + name +
           "/answers.txt\n"},
  };
  dir.write("answers.txt", "100 50\r\n");
  dir.write("ai.obj.txt", "H\r\n");
  dir.write("ai.obj.txt.gz", "H\r\n");
  for (const auto &c : cases) {
    dir.write("ai.obj", "H\r\nL1\r\n");
    dir.write_tables();
    std::filesystem::remove(dir.path() / "ai_fixed.obj");
    const auto run = run_tool(dir, "1 1", sh("cd .. &&").with_args(c.args));
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(run.err, c.err) << c.args;
    EXPECT_EQ(std::filesystem::exists(dir.path() / "ai_fixed.obj"), c.status == 0) << c.args;
  }
}

using Files = std::vector<std::pair<std::string, std::string>>;

struct ErrorCase {
  const char *name;
  Files files; ///< what the folder holds first
  std::string answers;
  std::string err;
  std::string screen;
  testing::Expected fixed;              ///< ai_fixed.obj afterwards
  std::vector<testing::Printed> then{}; ///< further checks of the folder
  Shell shell{};                        ///< its setup makes what files cannot: folders, links
};

const std::string kMissing = testing::cause("No such file or directory", "File not found");
/// What stands between a folder and the next in a path, as the tested build writes it.
const std::string kSlash = testing::windows_build() ? "\\" : "/";
/// A folder name in several scripts: Игра Ωμέγα 游戏 café.
const std::string kScripts =
    "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0 \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
    "\xE6\xB8\xB8\xE6\x88\x8F caf\xC3\xA9";
/// The error for a missing listing, which names the folder looked in.
const std::string kNoListing = "tarvello: cannot read ai.obj in <folder>: " + kMissing + "\n";
const std::string kIsAFolder = testing::cause("Is a directory", "a folder");

class Error : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Error, IsOneLineOnStderrAndExitStatusOne) {
  const ErrorCase &c = GetParam();
  const ScratchDir dir;
  for (const auto &[name, bytes] : c.files) dir.write(name, bytes);
  const auto run = run_tool(dir, c.answers, c.shell);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, testing::in_folder(c.err, dir));
  EXPECT_EQ(run.out, c.screen);
  c.fixed.check(dir, "ai_fixed.obj");
  EXPECT_EQ(testing::new_files_left(dir), 0);
  testing::expect_printed(dir, c.then);
}

/// A folder of the listing `text`, empty tables and an old result.
Files over_old(const std::string &text) {
  return {{"ai.obj", text},         {"ai_fixed.obj", "old output\r\n"}, {"vars/function.txt", ""},
          {"vars/handler.txt", ""}, {"vars/push_event.txt", ""},        {"vars/fetch_id.txt", ""}};
}

const testing::Printed kOldKept{"cat ai_fixed.obj.bak", "old output\r\n"};

INSTANTIATE_TEST_SUITE_P(
    Errors, Error,
    ::testing::Values(
        ErrorCase{"ListingMissing", {}, "1 1", kNoListing, "", kAbsent},
        // The first in name order of the names with one more extension.
        ErrorCase{"ListingHiddenBehindAnExtension",
                  {{"ai.obj.zzz", "H\r\n"}, {"ai.obj.a.b", "H\r\n"}, {"ai.obj.txt", "H\r\n"}},
                  "1 1",
                  kNoListing.substr(0, kNoListing.size() - 1) +
                      " (there is an ai.obj.txt: Windows may hide its last extension)\n",
                  "",
                  kAbsent},
        ErrorCase{"ListingMissingLeavesOldOutputAlone",
                  {{"ai_fixed.obj", "old"}},
                  "1 1",
                  kNoListing,
                  "",
                  "old"},
        ErrorCase{"ListingIsUtf16", over_old("\xFF\xFEH\0\r\0\n\0"s), "1 1",
                  "tarvello: ai.obj is UTF-16 text; save it as plain (ANSI or UTF-8) text\n", "",
                  "old output\r\n"},
        ErrorCase{"ListingIsUtf16WithoutAMark", over_old("H\0\r\0\n\0"s), "1 1",
                  "tarvello: ai.obj is UTF-16 text; save it as plain (ANSI or UTF-8) text\n", "",
                  "old output\r\n"},
        ErrorCase{"ListingIsBigEndianUtf16", over_old("\xFE\xFF\0H\0\r\0\n"s), "1 1",
                  "tarvello: ai.obj is UTF-16 text; save it as plain (ANSI or UTF-8) text\n", "",
                  "old output\r\n"},
        ErrorCase{"ListingIsADirectory",
                  {},
                  "1 1",
                  "tarvello: cannot read ai.obj: " + kIsAFolder + "\n",
                  "",
                  kAbsent,
                  {},
                  sh("mkdir ai.obj;")},
        ErrorCase{"OutputIsADirectory",
                  {{"ai.obj", "H\r\n"}, {"ai_fixed.obj/kept", "old"}},
                  "1 1",
                  "tarvello: cannot replace ai_fixed.obj: " + kIsAFolder + "\n",
                  "",
                  kNotChecked,
                  {{"cat ai_fixed.obj/kept", "old"}}},
        ErrorCase{"OutputIsTheListing",
                  {{"ai.obj", "H\r\n"}},
                  "1 1",
                  "tarvello: ai_fixed.obj is the same file as ai.obj\n",
                  "",
                  "H\r\n",
                  {},
                  sh("ln -s ai.obj ai_fixed.obj;")},
        // The tables are checked before the first question, so their warnings come first.
        ErrorCase{"TablesCheckedBeforeTheFirstQuestion",
                  {{"ai.obj", "H\r\n"}},
                  "",
                  "tarvello: warning: no folder vars in <folder>, so every reference line is "
                  "kept\n" +
                      kInputEnded + kEmptied,
                  kBanner + kAskL,
                  ""},
        // A run stopped at a prompt, or failed on a line, keeps the last result.
        ErrorCase{"InputEndsAtTheFirstPrompt",
                  over_old("H\r\nL1"),
                  "",
                  kInputEnded + kKept,
                  kBanner + kAskL,
                  "",
                  {kOldKept}},
        // As after a run whose answers ended: the last result is in the backup alone.
        ErrorCase{"InputEndsAgain",
                  over_old("H\r\n"),
                  "",
                  kInputEnded + kKept,
                  kBanner + kAskL,
                  "",
                  {{"cat ai_fixed.obj.bak", "last"}},
                  sh(": >ai_fixed.obj; printf last >ai_fixed.obj.bak;")},
        ErrorCase{"PipedAnswerIsNoNumber", over_old("H\r\nL1"), "12abc\n3\n",
                  "tarvello: \"12abc\" is not a whole number from -2147483648 to 2147483647; type "
                  "digits only, as in 100 or -5" +
                      kKept,
                  kBanner + kAskL, ""},
        ErrorCase{"LineTooLong",
                  over_old(crlf({"H", "L1", k999 + "x", "L2"})),
                  "100 0",
                  "tarvello: ai.obj:3: line longer than 999 characters" + kKept,
                  screen_after(1),
                  "",
                  {kOldKept}},
        ErrorCase{"FirstLineTooLong", over_old(k999 + "xx"), "0 0",
                  "tarvello: ai.obj:1: line longer than 999 characters" + kKept, screen_after(0),
                  ""},
        ErrorCase{"NumberOutOfRange", over_old(crlf({"H", "L5", "L99999999999"})), "0 0",
                  "tarvello: ai.obj:3: number outside the range -2147483648 to 2147483647" + kKept,
                  screen_after(1), ""},
        ErrorCase{"SumOutOfRange", over_old(crlf({"H", "\tjump L2147483647"})), "1 0",
                  "tarvello: ai.obj:2: 2147483647 plus the offset 1 is outside -2147483648 to "
                  "2147483647" +
                      kKept,
                  screen_after(0), ""},
        // wine shows a link as what it leads to, here a device that Windows has no name for.
        ErrorCase{"OutputIsASymbolicLinkToADevice",
                  {{"ai.obj", crlf({"H", "L1"})}},
                  "0 0",
                  "tarvello: cannot replace ai_fixed.obj: " +
                      testing::cause("a symbolic link", "Invalid parameter") + "\n",
                  "",
                  kNotChecked,
                  {{"test -L ai_fixed.obj && echo link", "link\n"}},
                  sh("ln -s /dev/full ai_fixed.obj;")},
        // A second run while the first waits at its prompt, from a FIFO held open, and has
        // emptied ai_fixed.obj: it ends at once, and changes nothing.
        ErrorCase{
            "SecondRunInTheFolderEndsAtOnce",
            over_old("H\r\nL1\r\n"),
            "10 5\n",
            "tarvello: another program is working in <folder> (another run, or one that locked the "
            "folder); let it end first\n",
            "",
            "",
            {kOldKept},
            sh("mkfifo answers && { " + testing::tool_command() +
               " <answers >/dev/null 2>&1 & } && exec 3>answers && i=0 && until [ ! -s "
               "ai_fixed.obj ] || [ $i -gt 999999 ]; do i=$((i+1)); done && ")},
        // Refused for every user, root too, as Windows refuses it.
        ErrorCase{"ReadOnlyResultIsRefused",
                  over_old("H\r\n"),
                  "1 1",
                  "tarvello: cannot replace ai_fixed.obj: a read-only file\n",
                  "",
                  "old output\r\n",
                  {},
                  sh("chmod 444 ai_fixed.obj;")},
        // A run from inside a zip that Windows opened in place says to extract it.
        ErrorCase{"AFolderInsideAZipSaysToExtractIt",
                  {},
                  "1 1",
                  "tarvello: cannot read ai.obj in <folder>" + kSlash + "Temp1_tools.zip" + kSlash +
                      "tools: " + kMissing +
                      " (this folder lies inside a zip: extract the zip "
                      "first)\n",
                  "",
                  kAbsent,
                  {},
                  sh("mkdir -p Temp1_tools.zip/tools && cd Temp1_tools.zip/tools &&")},
        // A folder named in any script comes out as it is, in UTF-8 when stderr is a file.
        ErrorCase{"AFolderInAnyScriptIsNamedAsItIs",
                  {},
                  "1 1",
                  "tarvello: cannot read ai.obj in <folder>" + kSlash + kScripts + ": " + kMissing +
                      "\n",
                  "",
                  kAbsent,
                  {},
                  sh("mkdir '" + kScripts + "' && cd '" + kScripts + "' &&")}),
    testing::by_name);

/// Windows starts the tool with no standard input handle at all, through a
/// launcher; elsewhere standard input is closed, the same case.
TEST(Console, NoStandardInputReadsAsEnded) {
  const ScratchDir dir;
  dir.write("ai.obj", "H\r\nL1\r\n");
  dir.write_tables();
  const char *launcher = std::getenv("TARVELLO_NO_STDIN");
  const Shell shell =
      launcher != nullptr ? sh().by("\"" + std::string(launcher) + "\"") : sh().in("<&-");
  const auto run = run_tool(dir, "1 1", shell);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kInputEnded + kEmptied);
}

// The example that comes with the tool runs as the README and README.txt say it does.
TEST(Console, TheBundledExampleRunsAsTheReadmesSay) {
  const ScratchDir dir;
  std::filesystem::copy(TARVELLO_EXAMPLES, dir.path(), std::filesystem::copy_options::recursive);
  const auto run = run_tool(dir, "100\n50\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, screen_after(16));
  EXPECT_EQ(run.err, "tarvello: warning: vars/function.txt: 1 reference line found no match and "
                     "was kept: \"\\tWander\" at ai.obj:16\ntarvello: warning: vars/fetch_id.txt: "
                     "1 reference line found no match and was kept: \"\\tfetch_i\\t// guard_id\" "
                     "at ai.obj:9\n");
  EXPECT_EQ(run.held, "tarvello: the result holds label entries L100 to L101 and string entries "
                      "S50 to S51; a listing to follow starts at L102 and S52\n");
}

TEST(Console, StderrIsWrittenInThePlatformsOwnForm) {
  const ScratchDir dir;
  dir.write("ai.obj", "H\r\n");
  dir.write_tables();
  std::filesystem::remove(dir.path() / "vars/handler.txt");
  const auto run = run_tool(dir, "1 1");
  EXPECT_EQ(run.status, 0);
  const std::string held = "tarvello: the result holds no label entries and no string entries";
  EXPECT_EQ(run.raw_err,
            testing::windows_build()
                ? "tarvello: warning: vars\\handler.txt: File not found\r\n" + held + "\r\n"
                : "tarvello: warning: vars/handler.txt: No such file or directory\n" + held + "\n");
}

// With both streams in one file, as in a terminal, the table warnings stand
// between the banner and the first question.
TEST(PosixConsole, TableWarningsFollowTheBanner) {
  const ScratchDir dir;
  dir.write("ai.obj", "H\r\n");
  dir.write_tables();
  std::filesystem::remove(dir.path() / "vars/handler.txt");
  Shell shell;
  shell.output = ">screen.txt 2>&1";
  const auto run = run_tool(dir, "1 1", shell);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("screen.txt"),
            kBanner + "tarvello: warning: vars/handler.txt: No such file or directory\n" +
                screen_after(1).substr(kBanner.size()) +
                "tarvello: the result holds no label entries and no string entries\n");
}

// Windows' own ways: a name in any case, and a quoted folder that cmd ends
// with \". Elsewhere names keep their case, and a quote is part of a name.
TEST(Console, ArgumentsAreReadAsThePlatformWritesThem) {
  const ScratchDir dir;
  dir.write("ai.obj", "H\r\n");
  dir.write_tables();
  for (const std::string arg :
       {"/AI.OBJ", "\"", "\"  "}) { // cmd keeps blanks where redirections stood
    const Shell shell = sh("cd .. &&").with_args("'" + dir.path().filename().string() + arg + "'");
    EXPECT_EQ(run_tool(dir, "1 1", shell).status, testing::windows_build() ? 0 : 1) << arg;
  }
}

} // namespace
} // namespace tarvello
