/*
 * Checks how a reference table finds the replacement for a listing line. Each LookupCase either
 * loads its bytes into a LineReader and calls find_reference, or, for a missing table or a
 * directory, calls lookup_reference on the path. A Fatal is turned back into a marker, so one
 * expected value covers hits, misses and errors. The last test writes one-line tables to disk to
 * see which Match kind the key's edges give.
 */
#include "io/error.h"
#include "tables/lookup.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvello {
namespace {

using testing::crlf;
using testing::ScratchDir;

// The key follows the 17 bytes of "\tfunc_call\t0x0001". A function_table line matches where the
// key starts at offset 17, not 0 or 16.
const std::string kCall = "\tfunc_call\t0x0001\tOpenGate"; // its key is "\tOpenGate"
// The prefix "\thandler 0x03 " is 14 bytes, yet a handler_table line matches with the key at
// offset 13.
const std::string kOnOpen = "\thandler 0x03 OnOpen";       // its key is "OnOpen"
// For push_event_table the text may sit inside a longer table line, and the line after the match
// is the result.
const std::string kAlarm = "\tpush_event\t// OnAlarm";

// expected is the replacement, nullopt for a miss, "<cannot read>", or "<error>" plus the message
// past the path, such as ":1: line longer than 999 characters".
struct LookupCase {
  const char *name;
  ReferenceTable table; // its path is replaced by the scratch file's
  std::string bytes;    // the table file; "<dir>" makes it a directory, "<none>" leaves it out
  std::string line;
  std::optional<std::string> expected;
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// A table in memory, or on disk where it is missing or a directory.
TEST_P(Lookup, FindsTheReplacementOrMisses) {
  const LookupCase &c = GetParam();
  const ScratchDir dir;
  const std::string path = (dir.path() / "table.txt").string();
  if (c.bytes == "<dir>") {
    std::filesystem::create_directory(path);
  }
  ReferenceTable table = c.table;
  // table.path points into path, so the table is used only while path lives.
  table.path = path.c_str();
  std::string result = "unset";
  LineReader file;
  try {
    const bool on_disk = c.bytes == "<dir>" || c.bytes == "<none>";
    // The bytes are opened under the table's path, so in-memory errors carry the same prefix as
    // those from disk.
    EXPECT_TRUE(on_disk || !file.open_text(c.bytes, table.path, FileKind::table).failed());
    const bool found = (on_disk ? lookup_reference(table, c.line, result)
                                : find_reference(file, table, c.line, result)) != Match::none;
    EXPECT_EQ(found ? std::optional<std::string>(result) : std::nullopt, c.expected);
  } catch (const Fatal &e) { // named by its place: the path, then ":line: cause"
    const std::string what = e.what();
    // A 1000-byte first line gives "<path>:1: line longer than 999 characters", which the substr
    // reduces to "<error>:1: ...".
    EXPECT_EQ(c.expected, what.rfind("cannot read ", 0) == 0
                              ? "<cannot read>"
                              : "<error>" + what.substr(path.size()));
  }
}

// The matching table line itself is the result. A line that ends right where the key would start,
// such as "\tfunc_call\t0x0001", has an empty key and misses rather than matching every line.
INSTANTIATE_TEST_SUITE_P(
    SameLine, Lookup,
    ::testing::Values(
        LookupCase{"FunctionKeyAtSeventeen", function_table,
                   crlf({"\tfunc_call\t0x0007\tSleep", "\tfunc_call\t0x0105\tOpenGate", "end"}),
                   kCall, "\tfunc_call\t0x0105\tOpenGate"},
        LookupCase{"FunctionKeyBeforeSeventeenIsNoMatch", function_table,
                   crlf({"\tOpenGate\t0x0105........", "0123456789abcdef\tOpenGate",
                         "0123456789abcdefg\tOpenGate", "end"}),
                   kCall, "0123456789abcdefg\tOpenGate"},
        LookupCase{"FirstMatchWins", function_table,
                   crlf({"0123456789abcdefg\tOpenGate 1", "0123456789abcdefg\tOpenGate 2", "end"}),
                   kCall, "0123456789abcdefg\tOpenGate 1"},
        LookupCase{"HandlerKeyFromThirteen", handler_table,
                   crlf({"012345678901OnOpen", "0123456789012OnOpen", ""}), kOnOpen,
                   "0123456789012OnOpen"},
        LookupCase{"HandlerKeyAtTwelveIsNoMatch", handler_table, crlf({"012345678901OnOpen", ""}),
                   kOnOpen, std::nullopt},
        LookupCase{"EmptyKeyIsAMiss", function_table,
                   crlf({"a line long enough to hold any key", ""}), "\tfunc_call\t0x0001",
                   std::nullopt},
        LookupCase{"EmptyHandlerKeyIsAMiss", handler_table,
                   crlf({"a line long enough to hold any key", ""}), "\thandler 0x03 ",
                   std::nullopt},
        LookupCase{"NoMatch", function_table, crlf({"\tfunc_call\t0x0007\tSleep", ""}), kCall,
                   std::nullopt},
        LookupCase{"UnendedLastLineIsNeverTried", function_table,
                   "x\r\n\tfunc_call\t0x0105\tOpenGate", kCall, std::nullopt},
        LookupCase{"BareLineFeeds", function_table, "x\n0123456789abcdefg\tOpenGate\n", kCall,
                   "0123456789abcdefg\tOpenGate"},
        LookupCase{"MissingTable", function_table, "<none>", kCall, "<cannot read>"},
        LookupCase{"TableIsADirectory", function_table, "<dir>", kCall, "<cannot read>"},
        LookupCase{"EmptyTable", function_table, "", kCall, std::nullopt}),
    testing::by_name);

/// `count` short lines that hold no key, then `last` lines as given.
std::string after_filler(std::size_t count, std::initializer_list<std::string> last) {
  // Each filler line holds "Sleep" and a number, never the key, so the line count before `last` is
  // exactly count.
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += "\tfunc_call\t0x0007\tSleep" + std::to_string(i) + "\r\n";
  }
  return bytes + crlf(last);
}

// 17 bytes, then "\tOpenGate": 26 in all. So 974 'x's before it make a 1000-byte line, one past
// the limit, while a 999-byte line is accepted.
const std::string kMatch = "0123456789abcdefg\tOpenGate";

// Corners of the scan that searches whole blocks rather than line by line.
INSTANTIATE_TEST_SUITE_P(
    BlockScan, Lookup,
    ::testing::Values(LookupCase{"TooEarlyThenValidInOneLine", function_table,
                                 crlf({"\tOpenGate 0123456\tOpenGate", ""}), kCall,
                                 "\tOpenGate 0123456\tOpenGate"},
                      LookupCase{"KeyEndingInCrMissesTheLineBreak", function_table,
                                 crlf({kMatch, kMatch + "\r", ""}), kCall + "\r", kMatch + "\r"},
                      // 2298 filler lines end 4 bytes before 64 KiB, where the block ends.
                      LookupCase{"HitAcrossABlockBoundary", function_table,
                                 after_filler(2298, {kMatch, ""}), kCall, kMatch},
                      LookupCase{"LongestLineWithCrBeforeTheHit", function_table,
                                 crlf({std::string(999, 'x'), kMatch}), kCall, kMatch},
                      LookupCase{"TooLongHitWithNoCr", function_table,
                                 std::string(974, 'x') + kMatch + "\n", kCall,
                                 "<error>:1: line longer than 999 characters"},
                      LookupCase{"TooLongLineAfterManyNamesItsLine", function_table,
                                 after_filler(100, {std::string(1000, 'x'), kMatch}), kCall,
                                 "<error>:101: line longer than 999 characters"},
                      LookupCase{"TooLongLineInTheSecondBlockNamesItsLine", function_table,
                                 after_filler(3000, {std::string(1000, 'x'), kMatch}), kCall,
                                 "<error>:3001: line longer than 999 characters"},
                      LookupCase{"TooLongUnendedLastLineAfterAMissNamesItsLine", function_table,
                                 after_filler(3000, {}) + std::string(1000, 'x'), kCall,
                                 "<error>:3001: line longer than 999 characters"},
                      LookupCase{"TooLongLineBeforeTheHitNamesItsLine", function_table,
                                 crlf({"short", std::string(1000, 'x'), kMatch}), kCall,
                                 "<error>:2: line longer than 999 characters"},
                      LookupCase{"LinesPastTheMatchAreNotRead", function_table,
                                 crlf({kMatch, std::string(5000, 'x')}), kCall, kMatch}),
    testing::by_name);

// The result is the line after the match, with a lone CR kept ("last\r"); a match on the final
// line gives "". Lines are not read in pairs: "B-line", the second line, matches "B" and gives
// "B".
INSTANTIATE_TEST_SUITE_P(
    NextLine, Lookup,
    ::testing::Values(
        LookupCase{"ReplacementFollowsTheMatch", push_event_table,
                   crlf({"\tpush_event\t// OnWake", "\tpush_int\t3", kAlarm, "\tpush_int\t21", ""}),
                   kAlarm, "\tpush_int\t21"},
        LookupCase{"MatchMayHoldMoreThanTheLine", push_event_table,
                   crlf({"x" + kAlarm + "x", "r", ""}), kAlarm, "r"},
        LookupCase{"ReplacementLinesAreTriedToo", fetch_id_table,
                   crlf({"a", "B-line", "B", "after"}), "B", "B"},
        LookupCase{"UnendedLastLineIsReturnedWhole", push_event_table, kAlarm + "\r\nlast\r",
                   kAlarm, "last\r"},
        LookupCase{"MatchOnTheLastLineGivesAnEmptyLine", push_event_table, crlf({"x", kAlarm}),
                   kAlarm, ""},
        LookupCase{"OneUnendedLineNeverMatches", push_event_table, kAlarm, kAlarm, std::nullopt},
        LookupCase{"NoMatch", fetch_id_table, crlf({"a", "b"}), kAlarm, std::nullopt}),
    testing::by_name);

// A name byte after the key continues a longer name only where the key's own last byte is one too.
TEST(Lookup, ALongerNameNeedsANameByteOnBothSides) {
  // "Gate." ends in '.', so the 'o' after it starts no longer name: whole. "Gate" followed by 'w'
  // gives name_start; followed by '.', whole.
  const struct {
    std::string table_line;
    std::string line;
    Match match;
  } cases[] = {
      {"\tfunc_call\t0x0105\tGate.open", "\tfunc_call\t0x0001\tGate.", Match::whole},
      {"\tfunc_call\t0x0105\tGateway", "\tfunc_call\t0x0001\tGate", Match::name_start},
      {"\tfunc_call\t0x0105\tGate.x", "\tfunc_call\t0x0001\tGate", Match::whole},
  };
  const ScratchDir dir;
  const std::string path = (dir.path() / "t").string();
  ReferenceTable table = function_table;
  table.path = path.c_str();
  for (const auto &c : cases) {
    dir.write("t", crlf({c.table_line}));
    std::string result;
    EXPECT_EQ(lookup_reference(table, c.line, result), c.match) << c.table_line;
  }
}

} // namespace
} // namespace tarvello
