// Whole runs of the tool in which reference lines are fixed from vars/.
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {
namespace {

using testing::crlf;
using testing::listing_of;
using testing::run_tool;
using testing::ScratchDir;
using testing::screen_after;
using testing::sh;
using testing::Shell;
using namespace std::string_literals;

// The listing names OpenGate under 0x0001 while function.txt holds it under 0x0105; a match writes
// the table's whole line, so kCall comes out as kCallFixed. The miss reports quote the key from
// the tab before the name onward, "\tOpenGate" here.
const std::string kCall = "\tfunc_call\t0x0001\tOpenGate";
const std::string kCallFixed = "\tfunc_call\t0x0105\tOpenGate";
// Likewise handler.txt holds OnOpen under 0x2A, so kHandler comes out as kHandlerFixed; here the
// reports quote only the name, "OnOpen".
const std::string kHandler = "\thandler 0x03 OnOpen";
const std::string kHandlerFixed = "\thandler 0x2A OnOpen";
// An event line is matched whole and copied unchanged; the listing line after it is replaced by
// the table line that follows the match, "\tpush_int\t21" for kAlarm.
const std::string kAlarm = "\tpush_event\t// OnAlarm";
// kLast ends push_event.txt, so no table line follows it and the listing line after it becomes
// empty, as MatchOnTheTablesLastLine expects.
const std::string kLast = "\tpush_event\t// OnLast";
// kNoise is in no table, so it always misses and is kept.
const std::string kNoise = "\tpush_event\t// OnNoise";
// fetch_id.txt pairs kGuard with "\tpush_int\t118"; FetchIdIsNoTrigger shows that the text
// "\tfetch_id" is not taken as this rule.
const std::string kGuard = "\tfetch_i\t// guard_id";

// The default tables, each line ended with CR LF, because an unended last line is never tried.
// RingBellLoud and OnShutDown exist so that listing names such as RingBell or OnShut match only
// their start and are reported as partial.
void write_tables(const ScratchDir &dir) {
  // Arguments follow write_tables' order: function, handler, push_event, fetch_id.
  dir.write_tables(
      crlf({"\tfunc_call\t0x0042\tSleep", kCallFixed, "\tfunc_call\t0x0099\tRingBellLoud"}),
      crlf({kHandlerFixed, "\thandler 0x2C OnShutDown"}),
      crlf({"\tpush_event\t// OnRingOut", "\tpush_int\t7", kAlarm, "\tpush_int\t21", kLast}),
      crlf({kGuard, "\tpush_int\t118"}));
}

using Files = std::vector<std::pair<std::string, std::string>>;

/// What `fixed` says where the result is the listing as it was, with the empty line of its end.
const std::string kAsItWas = "(the listing as it was)";

/// A run over the tables of write_tables(), labels 10 and strings 5.
struct TableRunCase {
  // The instance's name, which a test name cannot have a space in.
  const char *name;
  // The bytes of ai.obj; most rows start with "H", because the first line is copied without lookup
  // (FirstLineIsNotLookedUp).
  std::string listing;
  // The expected ai_fixed.obj, or kAsItWas; for TableLineTooLongStopsTheRunWithoutAReport it is
  // "", as the failed run empties the file.
  std::string fixed;
  // How many "line i done" progress lines screen_after puts on the expected screen.
  int passes;
  std::string err; ///< the report of misses
  Files files{};   ///< tables written anew before the run
  Shell shell{};   ///< its setup changes the tables further
  // The expected exit status; only the too-long-line row expects 1.
  int status = 0;
};

// The message for a missing file differs by build: the POSIX error text natively, the Windows text
// under the wrapper.
const std::string kMissing = testing::cause("No such file or directory", "File not found");

// table may carry a line suffix, as in "function.txt:2", for reports about one table line.
std::string report(const std::string &table, const std::string &what) {
  return "tarvello: warning: vars/" + table + ": " + what + "\n";
}

// Each TableRunCase runs as its own instance of the test below.
class TableRun : public ::testing::TestWithParam<TableRunCase> {};

// Past the ten keys named, the rest is summed.
TEST(TableRun, MissesPastTheKeysNamedAreSummed) {
  // This test and the last one in the file use TEST, not TEST_P, on the same fixture name; they
  // check reports too long to spell out as a row.
  const ScratchDir dir;
  std::string listing = "H\r\n";
  // Twelve different names Key1 to Key12, none of which function.txt holds, so each is a miss of
  // its own name.
  for (int key = 1; key <= 12; ++key) {
    listing += "\tfunc_call\t0x0001\tKey" + std::to_string(key) + "\r\n";
  }
  dir.write("ai.obj", listing);
  write_tables(dir);
  // "10 5\n" answers the two prompts: labels start from entry 10, strings from entry 5.
  const std::string err = run_tool(dir, "10 5\n").err;
  // Only the last warning is compared: ten keys are named one by one, and Key11 and Key12 are
  // summed as 2 lines for 2 names.
  EXPECT_EQ(err.substr(err.rfind("tarvello:")),
            report("function.txt", "2 reference lines for 2 other names"));
}

// Writes the listing and the default tables, then the row's own files, then runs the row's shell
// setup inside the tool's folder before the tool starts.
TEST_P(TableRun, FixesReferencesWithLabels10AndStrings5) {
  const TableRunCase &c = GetParam();
  const ScratchDir dir;
  dir.write("ai.obj", c.listing);
  write_tables(dir);
  // Written after write_tables, so a row's file replaces the default table of the same name.
  for (const auto &[name, bytes] : c.files) dir.write(name, bytes);
  const auto run = run_tool(dir, "10 5\n", c.shell);
  EXPECT_EQ(run.status, c.status);
  // in_folder swaps a "<folder>" in the expected text for the scratch folder as the tool writes
  // it; that wording differs between builds.
  EXPECT_EQ(run.err, testing::in_folder(c.err, dir));
  EXPECT_EQ(run.out, screen_after(c.passes));
  // For kAsItWas rows the expected file is derived from the listing, so those rows need not repeat
  // it.
  EXPECT_EQ(dir.read("ai_fixed.obj"), c.fixed == kAsItWas ? c.listing + "\r\n" : c.fixed);
}

// Worked example, AllFourRulesHit: kCall and kHandler become their fixed lines; "L3" after kAlarm
// is replaced by "\tpush_int\t21"; "\tpush_int\t0" after kGuard by "\tpush_int\t118"; and entry
// "L1" is renumbered with labels from 10 to "L11". The output ends with an empty line, so the
// rows' expected crlf lists close with "". Elsewhere S1 becomes S6 with strings from 5, and an
// entry with no number, such as "Lend", is counted from 0 to L10.
INSTANTIATE_TEST_SUITE_P(
    Listings, TableRun,
    ::testing::Values(
        TableRunCase{"AllFourRulesHit",
                     crlf({"H", kCall, kHandler, kAlarm, "L3", kGuard, "\tpush_int\t0", "L1"}),
                     crlf({"H", kCallFixed, kHandlerFixed, kAlarm, "\tpush_int\t21", kGuard,
                           "\tpush_int\t118", "L11", ""}),
                     6, ""},
        TableRunCase{
            "MissesKeepEveryLine",
            crlf({"H", "\tfunc_call\t0x0002\tWander", "\thandler 0x04 OnClose", kNoise, "L3",
                  "\tfetch_i\t// cat_id", "S1.x"}),
            kAsItWas, 5,
            report("function.txt",
                   "1 reference line found no match and was kept: \"\\tWander\" at ai.obj:2") +
                report("handler.txt",
                       "1 reference line found no match and was kept: \"OnClose\" at ai.obj:3") +
                report("push_event.txt",
                       "1 reference line found no match and was kept: \"\\tpush_event\\t// "
                       "OnNoise\" at ai.obj:4") +
                report("fetch_id.txt", "1 reference line found no match and was kept: "
                                       "\"\\tfetch_i\\t// cat_id\" at ai.obj:6")},
        TableRunCase{
            "MoreThanTenMisses", listing_of(12, "\tfunc_call\t0x0002\tWander"), kAsItWas, 13,
            report("function.txt",
                   "12 reference lines found no match and were kept: \"\\tWander\" at ai.obj:2, "
                   "ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, ai.obj:7, ai.obj:8, "
                   "ai.obj:9, ai.obj:10, ai.obj:11, and 2 more")},
        // Of several names, each is named with its first three lines.
        TableRunCase{
            "EachOfSeveralNamesWithThreeLines",
            listing_of(4, "\tfunc_call\t0x0002\tWander") + "\tfunc_call\t0x0002\tRest", kAsItWas, 5,
            report("function.txt", "5 reference lines found no match and were kept, for 2 names") +
                report("function.txt", "\"\\tWander\" at ai.obj:2, ai.obj:3, ai.obj:4, "
                                       "and 1 more") +
                report("function.txt", "\"\\tRest\" at ai.obj:6")},
        // Misses by the key they looked for, most lines first; one that only white space kept apart
        // is named so.
        TableRunCase{
            "MissesAreNamedByKey",
            crlf({"H", "\tfunc_call\t0x0001\tWander", "\tfunc_call\t0x0001 Sleep",
                  "\tfunc_call\t0x0001 Sleep", "\tfunc_call\t0x0001\tRingBellLoud "}),
            kAsItWas, 5,
            report("function.txt", "4 reference lines found no match and were kept, for 3 names") +
                report("function.txt", "\" Sleep\" at ai.obj:3, ai.obj:4; vars/function.txt:1 "
                                       "holds it with other white space") +
                report("function.txt", "\"\\tWander\" at ai.obj:2") +
                report("function.txt", "\"\\tRingBellLoud \" at ai.obj:5; vars/function.txt:3 "
                                       "holds it with other white space")},
        // The white-space hint only where mending the white space makes a match where lookups look;
        // a backslash shown doubled, apart from a tab.
        TableRunCase{
            "WhiteSpaceHintOnlyWhereItWouldMatch",
            crlf({"H", "\tfunc_call\t0x0001  Sleep  ", "\tfunc_call\t0x0001 func_call",
                  "\tfunc_call\t0x0001\tA\\tB"}),
            kAsItWas, 4,
            report("function.txt", "3 reference lines found no match and were kept, for 3 names") +
                report("function.txt", "\"  Sleep  \" at ai.obj:2; vars/function.txt:1 holds it "
                                       "with other white space") +
                report("function.txt", "\" func_call\" at ai.obj:3") +
                report("function.txt", "\"\\tA\\\\tB\" at ai.obj:4")},
        // The same name in Notepad, saved as ANSI in the listing and as UTF-8 in the table.
        TableRunCase{"NameSavedInAnotherEncoding",
                     crlf({"H", "\tfunc_call\t0x0002\tFl\xE2ner"}),
                     kAsItWas,
                     2,
                     report("function.txt", "1 reference line found no match and was kept: "
                                            "\"\\tFl?ner\" at ai.obj:2; vars/function.txt:1 holds "
                                            "it saved as UTF-8, where ai.obj is saved as ANSI: "
                                            "save both the same way"),
                     {{"vars/function.txt", crlf({"\tfunc_call\t0x0105\tFl\xC3\xA2ner"})}}},
        TableRunCase{"TableOfBareNames",
                     crlf({"H", "\tfunc_call\t0x0002\tWander"}),
                     kAsItWas,
                     2,
                     report("function.txt", "1 reference line found no match and was kept: "
                                            "\"\\tWander\" at ai.obj:2; vars/function.txt:1 "
                                            "holds it before position 17: a table line is the "
                                            "whole line to write, with the name from there on"),
                     {{"vars/function.txt", crlf({"Wander"})}}},
        TableRunCase{"EventOnTheLastEndedLine", crlf({"H", kAlarm}),
                     crlf({"H", kAlarm, "\tpush_int\t21"}), 1, ""},
        // The line after an event is replaced, so it names no label.
        TableRunCase{"OperandAfterAnEventIsNone", crlf({"H", kAlarm, "\tjump L9"}),
                     crlf({"H", kAlarm, "\tpush_int\t21", ""}), 2, ""},
        TableRunCase{"FetchOnTheLastUnendedLine", "H\r\n" + kGuard,
                     crlf({"H", kGuard, "\tpush_int\t118"}), 1, ""},
        TableRunCase{"MissOnTheLastLineWritesAnEmptyLine", crlf({"H", kNoise}), kAsItWas, 1,
                     report("push_event.txt", "1 reference line found no match and was kept: "
                                              "\"\\tpush_event\\t// OnNoise\" at ai.obj:2")},
        TableRunCase{"MatchOnTheTablesLastLine", crlf({"H", kLast, "L1", "L2"}),
                     crlf({"H", kLast, "", "L12", ""}), 3, ""},
        TableRunCase{"FunctionCallBeforeJump", crlf({"H", kCall + "\tjump L1"}), kAsItWas, 2,
                     report("function.txt", "1 reference line found no match and was kept: "
                                            "\"\\tOpenGate\\tjump L1\" at ai.obj:2")},
        TableRunCase{
            "HandlerBeforeLabelEntry", crlf({"H", "Lhandler 0x03OnOpen"}),
            crlf({"H", kHandlerFixed, ""}), 2,
            "tarvello: warning: 1 line that begins with L or S was taken by \"handler \" and not "
            "renumbered as an entry: ai.obj:2\n"},
        TableRunCase{"FetchIdIsNoTrigger", crlf({"H", "\tfetch_id\t// guard_id", "L1"}),
                     crlf({"H", "\tfetch_id\t// guard_id", "L11", ""}), 3, ""},
        TableRunCase{"EmptyKeyIsKept", crlf({"H", "\tfunc_call"}), kAsItWas, 2,
                     report("function.txt",
                            "1 reference line found no match and was kept: \"\" at ai.obj:2")},
        // "Left" is a word, not a number: renumbered from 0, and named.
        TableRunCase{
            "EntriesTakenByEarlierRules", listing_of(12, "S0.Press jump Left"),
            listing_of(12, "S0.Press jump L10") + "\r\n", 13,
            "tarvello: warning: 12 lines that begin with L or S were taken by \"jump L\" and not "
            "renumbered as entries: ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, ai.obj:7, "
            "ai.obj:8, ai.obj:9, ai.obj:10, ai.obj:11, and 2 more\n"
            "tarvello: warning: 12 lines have no number after their L or S and were renumbered "
            "from "
            "0: ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, ai.obj:7, ai.obj:8, ai.obj:9, "
            "ai.obj:10, ai.obj:11, and 2 more\n"
            "tarvello: warning: 12 label operands name no label entry of ai.obj, for 1 number\n"
            "tarvello: warning: \"L0\" at ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, "
            "ai.obj:7, ai.obj:8, ai.obj:9, ai.obj:10, ai.obj:11, and 2 more\n"},
        TableRunCase{"TakingTextWithATabShowsIt", crlf({"H", "Lfetch_i\t// guard", "x"}), kAsItWas,
                     2,
                     report("fetch_id.txt", "1 reference line found no match and was kept: "
                                            "\"Lfetch_i\\t// guard\" at ai.obj:2") +
                         "tarvello: warning: 1 line that begins with L or S was taken by "
                         "\"fetch_i\\t//\" and "
                         "not renumbered as an entry: ai.obj:2\n"},
        // Each line names the first text of its rule, and three texts are still few enough to name.
        TableRunCase{
            "ThreeTakingTextsAreNamed",
            crlf({"H", "S1 branch_true jump L1", "L1 push_string S1", "S2 branch_false L2"}),
            crlf({"H", "S1 branch_true jump L11", "L1 push_string S6", "S2 branch_false L12", ""}),
            4,
            "tarvello: warning: 3 lines that begin with L or S were taken by \"branch_false\", "
            "\"branch_true\" or \"push_string\" and not renumbered as entries: ai.obj:2, ai.obj:3, "
            "ai.obj:4\n"
            "tarvello: warning: 2 label operands name no label entry of ai.obj, for 2 numbers\n"
            "tarvello: warning: \"L1\" at ai.obj:2\ntarvello: warning: \"L2\" at ai.obj:4\n"
            "tarvello: warning: 1 string operand names no string entry of ai.obj, for 1 number\n"
            "tarvello: warning: \"S1\" at ai.obj:3\n"},
        TableRunCase{
            "FourTakingTextsAreNotNamed",
            crlf({"H", "S1 branch_true L1", "L1 push_string S1", "S2 branch_false L2",
                  "L2 jump L3"}),
            crlf({"H", "S1 branch_true L11", "L1 push_string S6", "S2 branch_false L12",
                  "L2 jump L13", ""}),
            5,
            "tarvello: warning: 4 lines that begin with L or S were taken by other rules and not "
            "renumbered as entries: ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5\n"
            "tarvello: warning: 3 label operands name no label entry of ai.obj, for 3 numbers\n"
            "tarvello: warning: \"L1\" at ai.obj:2\ntarvello: warning: \"L2\" at ai.obj:4\n"
            "tarvello: warning: \"L3\" at ai.obj:5\n"
            "tarvello: warning: 1 string operand names no string entry of ai.obj, for 1 number\n"
            "tarvello: warning: \"S1\" at ai.obj:3\n"},
        TableRunCase{
            "NearMissesAreNamed", listing_of(11, "\tjump\tL0"), kAsItWas, 12,
            "tarvello: warning: 11 lines differ from a rule's text only in white space and were "
            "copied "
            "unchanged: ai.obj:2, ai.obj:3, ai.obj:4, ai.obj:5, ai.obj:6, ai.obj:7, ai.obj:8, "
            "ai.obj:9, ai.obj:10, ai.obj:11, and 1 more\n"},
        TableRunCase{
            "MatchesOnlyTheStartOfALongerName",
            crlf({"H", "\tfunc_call\t0x0000\tRingBell", "\thandler 0x05 OnShut",
                  "\tpush_event\t// OnRing", "L1"}),
            crlf({"H", "\tfunc_call\t0x0099\tRingBellLoud", "\thandler 0x2C OnShutDown",
                  "\tpush_event\t// OnRing", "\tpush_int\t7", ""}),
            4,
            report("function.txt",
                   "1 reference line matched only the start of a longer name: ai.obj:2") +
                report("handler.txt",
                       "1 reference line matched only the start of a longer name: ai.obj:3") +
                report("push_event.txt",
                       "1 reference line matched only the start of a longer name: ai.obj:4")},
        TableRunCase{"FirstLineIsNotLookedUp", crlf({kCall, kCall}), crlf({kCall, kCallFixed, ""}),
                     2,
                     "tarvello: warning: ai.obj:1: the first line is copied as it stands, though "
                     "it is a reference "
                     "line\n"},
        TableRunCase{
            "WarnsAboutEachTableThatCannotBeReadAndGoesOn",
            crlf({"H", kCall, kAlarm, "L1"}),
            crlf({"H", kCallFixed, kAlarm, "L1", ""}),
            3,
            "tarvello: warning: vars/handler.txt: " + testing::cause("Is a directory", "a folder") +
                "\ntarvello: warning: vars/push_event.txt: " + kMissing +
                "\ntarvello: warning: vars/fetch_id.txt: " + kMissing + "\n" +
                report("push_event.txt",
                       "1 reference line was kept, as the table cannot be read (" + kMissing +
                           "): ai.obj:3"),
            {},
            sh("rm vars/handler.txt vars/push_event.txt vars/fetch_id.txt && mkdir "
               "vars/handler.txt;")},
        TableRunCase{
            "AMissingTableNamesOneWithAnotherExtension",
            crlf({"H", kHandler}),
            kAsItWas,
            2,
            report("handler.txt", kMissing + " (there is a vars/handler.txt.txt: "
                                             "Windows may hide its last extension)") +
                report("handler.txt", "1 reference line was kept, as the table cannot be read (" +
                                          kMissing +
                                          "; there is a vars/handler.txt.txt: Windows may hide its "
                                          "last extension): ai.obj:2"),
            {},
            sh("mv vars/handler.txt vars/handler.txt.txt;")},
        // Saved without a line break after its last line: the report says why that line's
        // reference missed.
        TableRunCase{
            "MissesOnTheUnendedLastLineSayHowToMendIt",
            crlf({"H", kCall, kCall, kHandler}),
            crlf({"H", kCall, kCall, kHandlerFixed, ""}),
            4,
            report("function.txt:2", "the last line has no line break and is never tried") +
                report("function.txt",
                       "2 reference lines were kept, as their matches stand on the last line, "
                       "vars/function.txt:2, which has no line break and is never "
                       "tried; add a line break after it: ai.obj:2, ai.obj:3"),
            {{"vars/function.txt", "\tfunc_call\t0x0042\tSleep\r\n" + kCallFixed}}},
        // Every table's misses first, then every table's matches in a longer name.
        TableRunCase{"PartialNamesFollowAllMisses",
                     crlf({"H", "\tfunc_call\t0x0009\tRingBell", "\thandler 0x04 OnClose"}),
                     crlf({"H", "\tfunc_call\t0x0099\tRingBellLoud", "\thandler 0x04 OnClose", ""}),
                     3,
                     report("handler.txt", "1 reference line found no match and was kept: "
                                           "\"OnClose\" at ai.obj:3") +
                         report("function.txt", "1 reference line matched only the start of a "
                                                "longer name: ai.obj:2")},
        // The wordings for one line and for several that no other row shows.
        TableRunCase{"EachWarningInItsOtherNumber",
                     crlf({"H", kHandler, kHandler, "\tfunc_call\t0x0009\tRingBell",
                           "\tfunc_call\t0x0009\tRingBell", "Lend", "\tjump\tL0"}),
                     crlf({"H", kHandler, kHandler, "\tfunc_call\t0x0099\tRingBellLoud",
                           "\tfunc_call\t0x0099\tRingBellLoud", "L10", "\tjump\tL0", ""}),
                     7,
                     report("handler.txt", kMissing) +
                         report("handler.txt", "2 reference lines were kept, as the table cannot "
                                               "be read (" +
                                                   kMissing + "): ai.obj:2, ai.obj:3") +
                         report("function.txt", "2 reference lines matched only the start of a "
                                                "longer name: ai.obj:4, ai.obj:5") +
                         "tarvello: warning: 1 line has no number after its L or S and was "
                         "renumbered from 0: ai.obj:6\ntarvello: warning: 1 line differs from a "
                         "rule's text only in white space and was copied unchanged: ai.obj:7\n",
                     {},
                     sh("rm vars/handler.txt;")},
        TableRunCase{"TableOfOnlyAByteOrderMarkIsEmpty",
                     crlf({"H", kHandler}),
                     kAsItWas,
                     2,
                     report("handler.txt",
                            "1 reference line found no match and was kept: \"OnOpen\" at ai.obj:2"),
                     {{"vars/handler.txt", "\xEF\xBB\xBF"}}},
        // A UTF-8 mark, UTF-16, an unended match line and an unended replacement line.
        TableRunCase{
            "ReadsTablesAsTheirEditorsSaveThem",
            crlf({"H", kCall, kHandler, kGuard, "\tpush_int\t0", kAlarm, "\tpush_int\t0"}),
            crlf({"H", kCallFixed, kHandler, kGuard, "\tpush_int\t118", kAlarm, "\tpush_int\t21",
                  ""}),
            5,
            "tarvello: warning: vars/handler.txt: UTF-16 text; save it as plain (ANSI or UTF-8) "
            "text\ntarvello: warning: vars/fetch_id.txt:3: the last line has no line break and is "
            "never tried\n" +
                report("handler.txt", "1 reference line was kept, as the table cannot be read "
                                      "(UTF-16 text; save it as plain (ANSI or UTF-8) text): "
                                      "ai.obj:3") +
                report("fetch_id.txt:3", "the last line has no line break and is never tried"),
            {{"vars/function.txt", "\xEF\xBB\xBF" + crlf({kCallFixed})},
             {"vars/handler.txt", "\xFF\xFE\t\0h\0\r\0\n\0"s},
             {"vars/fetch_id.txt", crlf({kGuard, "\tpush_int\t118"}) + "last"},
             {"vars/push_event.txt", crlf({kAlarm}) + "\tpush_int\t21"}}},
        TableRunCase{"AMissingTableFolderIsOneWarning",
                     crlf({"H", kCall}),
                     kAsItWas,
                     2,
                     "tarvello: warning: no folder vars in <folder>, so every reference line is "
                     "kept\n" +
                         report("function.txt",
                                "1 reference line was kept, as the table cannot be read (" +
                                    testing::cause("No such file or directory", "Path not found") +
                                    "): ai.obj:2"),
                     {},
                     sh("rm -r vars;")},
        // A run that fails leaves nothing that looks finished.
        TableRunCase{"TableLineTooLongStopsTheRunWithoutAReport",
                     crlf({"H", "\thandler 0x04 OnClose", kCall, "L2"}),
                     "",
                     1,
                     "tarvello: vars/function.txt:1: line longer than 999 characters; ai_fixed.obj "
                     "is now empty\n",
                     {{"vars/function.txt", crlf({std::string(1000, 'x'), kCallFixed})}},
                     {},
                     1}),
    testing::by_name);

// Names missed more than once, and past the names the report keeps: every line counted once.
TEST(TableRun, MissesPastTheKeptNamesAreCounted) {
  // 1002 names, each missed twice, pass the 1000 names the report keeps, yet every one of the 2004
  // lines must still be counted.
  const ScratchDir dir;
  std::string listing = "H\r\n";
  // Two rounds, so each name misses on two lines that lie 1002 lines apart.
  for (int round = 0; round < 2; ++round) {
    for (int name = 0; name < 1002; ++name) {
      listing += "\tfunc_call\t0x0001\tName" + std::to_string(name) + "\r\n";
    }
  }
  dir.write("ai.obj", listing);
  write_tables(dir);
  const auto run = run_tool(dir, "10 5\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(
      run.err.find("2004 reference lines found no match and were kept, for more than 1000 names\n"),
      std::string::npos);
  EXPECT_NE(run.err.find(": \"\\tName0\" at ai.obj:2, ai.obj:1004\n"), std::string::npos);
  // Ten names are named with 2 lines each, 20 lines; 2004 - 20 = 1984 lines remain, for the 990
  // other kept names plus 2 past the 1000, hence "more than 990".
  const std::string last =
      "tarvello: warning: vars/function.txt: 1984 reference lines for more than 990 other names\n";
  // min() keeps the start of the substring from going below zero if stderr is shorter than the
  // expected last line; only the tail is compared.
  EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), last.size())), last);
}

} // namespace
} // namespace tarvello
