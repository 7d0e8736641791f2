/*
 * Tests the line rules: rewrite_line renumbers label and string numbers by a RunState's Lx and Sx,
 * and choose_rule picks a line's rule from the texts it finds. Each input is copied into a buffer
 * with byte_scan::kWidth newlines past its end and passed as a Padded view of just the line. Reads
 * past the line's end therefore stay inside the buffer without joining the line. The last test
 * feeds a NumberCheck through RuleDoubts into report_end to see its warnings once it passes its
 * bound.
 */
#include "driver/report.h"
#include "driver/rules.h"
#include "driver/run.h"
#include "io/byte_scan.h"
#include "io/error.h"
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tarvello {
namespace {

/// The line as the rules rewrite it, or kOutOfRange.
std::string rewritten(const std::string &line, std::int32_t Lx, std::int32_t Sx) {
  TextSink listing;
  try {
    RunState st(listing);
    st.Lx = Lx;
    st.Sx = Sx;
    const std::string padded =
        line + std::string(byte_scan::kWidth, '\n'); // as a listing's next lines
    rewrite_line(
        st, byte_scan::Padded::with_room_after(std::string_view(padded).substr(0, line.size())));
  } catch (const Fatal &) {
    // A Fatal becomes this text with its CR LF, so out-of-range rows compare like any other row.
    return "out of range\r\n";
  }
  return listing.text;
}

// With these defaults "L3" becomes "L13" and "S2" becomes "S7".
struct RuleCase {
  std::string line;
  std::string expected; // without its CR LF
  std::int32_t Lx = 10;
  std::int32_t Sx = 5;
};

class RewriteLine : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RewriteLine, WritesOneLineEndedByCrLf) {
  const RuleCase &c = GetParam();
  EXPECT_EQ(rewritten(c.line, c.Lx, c.Sx), c.expected + "\r\n") << "line: '" << c.line << "'";
}

// The operand becomes its number plus Lx, and the rest of the line, such as "\t// loop", is
// dropped. A space before the digits is skipped ("L 5" to L15), letters give 0 ("Loop4" to L10),
// and a tab after jump leaves the line as it is.
INSTANTIATE_TEST_SUITE_P(LabelOperands, RewriteLine,
                         ::testing::Values(RuleCase{"\tjump L3", "\tjump L13"},
                                           RuleCase{"\tbranch_true\tL0", "\tbranch_true\tL10"},
                                           RuleCase{"\tbranch_false\tL7", "\tbranch_false\tL17"},
                                           RuleCase{"\tjump L3\t// loop", "\tjump L13"},
                                           RuleCase{"\tjump L 5", "\tjump L15"},
                                           RuleCase{"\tbranch_true\tLoop4", "\tbranch_true\tL10"},
                                           RuleCase{"\tbranch_false", "\tbranch_false"},
                                           RuleCase{"L\tbranch_true", "L\tbranch_true"},
                                           RuleCase{"\tjump\tL3", "\tjump\tL3"},
                                           RuleCase{"Sjump L1", "Sjump L11"},
                                           RuleCase{"\tjump L3", "\tjump L-2", -5, 0}));

// In the last row the label rule is applied, so S1 stays and L2 becomes L12.
INSTANTIATE_TEST_SUITE_P(StringOperands, RewriteLine,
                         ::testing::Values(RuleCase{"\tpush_string\tS2", "\tpush_string\tS7"},
                                           RuleCase{"\tpush_string", "\tpush_string"},
                                           RuleCase{"Lpush_string S1", "Lpush_string S6"},
                                           RuleCase{"\tpush_string\tS1\tjump L2",
                                                    "\tpush_string\tS1\tjump L12"}));

// A line opening with L or S is renumbered by its leading number. "L007" with Lx 0 prints as "L7",
// "S12ab.cd" keeps only the part from the dot ("S17.cd"), and a bare "S" counts as 0, giving "S5".
INSTANTIATE_TEST_SUITE_P(
    Entries, RewriteLine,
    ::testing::Values(RuleCase{"L12", "L22"}, RuleCase{"L007", "L17"}, RuleCase{"L4 extra", "L14"},
                      RuleCase{"Labc", "L10"}, RuleCase{"L", "L10"}, RuleCase{"L2", "L-3", -5, 0},
                      RuleCase{"L007", "L7", 0, 0}, RuleCase{"Labc", "L0", 0, 0},
                      RuleCase{"S3.Hello world", "S8.Hello world"}, RuleCase{"S.abc", "S5.abc"},
                      RuleCase{"S12ab.cd", "S17.cd"}, RuleCase{"S3.a.b. c\r", "S8.a.b. c\r"},
                      RuleCase{"S12", "S17"}, RuleCase{"S", "S5"},
                      RuleCase{"S12ab.cd", "S12.cd", 0, 0}));

// Lowercase l and s open no entry, and the NUL and trailing CR of "a\0b\r" pass through byte for
// byte.
INSTANTIATE_TEST_SUITE_P(Unchanged, RewriteLine,
                         ::testing::Values(RuleCase{"", ""}, RuleCase{"l12", "l12"},
                                           RuleCase{"s3.x", "s3.x"}, RuleCase{"\tret", "\tret"},
                                           RuleCase{std::string("a\0b\r", 4),
                                                    std::string("a\0b\r", 4)}));

// Each row leaves the 32-bit signed range: 2147483647 + 1, an unreadably large number, -2147483648
// - 1, 2147483648, and 2147483000 + 1000.
INSTANTIATE_TEST_SUITE_P(OutOfRange, RewriteLine,
                         ::testing::Values(RuleCase{"L2147483647", "out of range", 1, 0},
                                           RuleCase{"L99999999999", "out of range", 0, 0},
                                           RuleCase{"S-2147483648.x", "out of range", 0, -1},
                                           RuleCase{"\tjump L2147483648", "out of range", 0, 0},
                                           RuleCase{"\tpush_string\tS2147483000", "out of range", 0,
                                                    1000}));

} // namespace
} // namespace tarvello

namespace tarvello {
namespace {

struct ChoiceCase {
  std::string line;
  Rule rule;
};

/// The rule for `line` as a listing holds it, followed by `after`, which the
/// choice may read but must disregard.
Rule chosen(const std::string &line, const std::string &after = "\r\n") {
  // Only the first line.size() bytes are the line, so a text completed by `after` must not count.
  const std::string block = line + after + std::string(byte_scan::kWidth, '\n');
  return choose_rule(
             byte_scan::Padded::with_room_after(std::string_view(block).substr(0, line.size())))
      .rule;
}

class ChooseRule : public ::testing::TestWithParam<ChoiceCase> {};

// "bbranch_true" shows a text may end the line, and "\tbranch_tru" that one byte short is a copy.
// In "func_call handler " the function rule wins although handler comes later.
TEST_P(ChooseRule, FindsEveryTestTextInOnePass) {
  EXPECT_EQ(chosen(GetParam().line), GetParam().rule) << "line: '" << GetParam().line << "'";
}

// Texts at the very end, cut short, doubled letters before them, and a later text of an earlier
// rule.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChooseRule,
    ::testing::Values(ChoiceCase{"xxjump L", Rule::label_operand},
                      ChoiceCase{"xxjump ", Rule::copy}, ChoiceCase{"\tbranch_tru", Rule::copy},
                      ChoiceCase{"bbranch_true", Rule::label_operand},
                      ChoiceCase{"ppush_string", Rule::string_operand},
                      ChoiceCase{"push_event\t/", Rule::copy},
                      ChoiceCase{"x push_event\t//", Rule::push_event},
                      ChoiceCase{"Lfetch_i\t//", Rule::fetch_id}, ChoiceCase{"handler", Rule::copy},
                      ChoiceCase{"Shandler ", Rule::handler},
                      ChoiceCase{"\tpush_string\tS1 fetch_i\t// func_call", Rule::function},
                      ChoiceCase{"handler func_call", Rule::function},
                      ChoiceCase{"func_call handler ", Rule::function},
                      ChoiceCase{"Ljump", Rule::label_entry}, ChoiceCase{"S", Rule::string_entry}));

// A rule's text but for its white space: copied, and named in the report.
INSTANTIATE_TEST_SUITE_P(NearMisses, ChooseRule,
                         ::testing::Values(ChoiceCase{"\tjump\tL0", Rule::near_miss},
                                           ChoiceCase{"\tjump  L0", Rule::near_miss},
                                           ChoiceCase{"\thandler\t0001", Rule::near_miss},
                                           ChoiceCase{"\tpush_event // x", Rule::near_miss},
                                           ChoiceCase{"\tfetch_i\t\t// x", Rule::near_miss},
                                           ChoiceCase{"\tjumpL0", Rule::copy},
                                           ChoiceCase{"\tfetch_id\t// x", Rule::copy},
                                           ChoiceCase{"Ljump\tL0", Rule::label_entry},
                                           ChoiceCase{"\tjump\tL0 push_string",
                                                      Rule::string_operand}));

// Each text ends its line at every place across two vector steps; cut one
// byte short, with that byte just past the line, it chooses nothing.
TEST(ChooseRule, FindsEachTextAtEveryPlaceNearTheLineEnd) {
  for (const RuleText &t : rule_texts) {
    for (std::size_t before = 0; before <= 2 * byte_scan::kWidth; ++before) {
      const std::string line = std::string(before, '.') + std::string(t.text);
      EXPECT_EQ(chosen(line), t.rule) << "line: '" << line << "'";
      // The last byte moves into `after`: it stays readable in the buffer, but the line ends one
      // byte short, so the text must not be found.
      EXPECT_EQ(chosen(line.substr(0, line.size() - 1), line.substr(line.size() - 1)), Rule::copy)
          << "line: '" << line << "'";
    }
  }
}

// Past its bound the check of the numbers stops counting and says so; what it counted stays.
TEST(NumberCheck, StopsCountingAtItsBound) {
  RuleDoubts doubts;
  doubts.labels = NumberCheck(2, 2); // 0 and 1 in the table, two others in the map
  doubts.labels.operand(0, 2);
  doubts.labels.operand(7, 9);
  doubts.labels.entry(8, 8, 10);
  doubts.labels.entry(9, 9, 11); // a third in the map
  std::ostringstream err;
  report_end(TableStatuses{}, doubts, "ai.obj", err);
  EXPECT_EQ(err.str(), "tarvello: warning: 2 label operands name no label entry of ai.obj, for 2 "
                       "numbers\ntarvello: warning: \"L0\" at ai.obj:2\ntarvello: warning: "
                       "\"L7\" at ai.obj:9\ntarvello: warning: the label numbers are too many and "
                       "too spread out to check them all: the check stopped counting; the result "
                       "is unchanged\n");
  NumberCheck loose(8, 2); // all in the table, two numbers with no entry named
  // Three numbers with no entry, one more than the second argument, are enough to set stopped.
  for (const std::int32_t number : {1, 2, 3}) loose.operand(number, 2);
  EXPECT_TRUE(loose.stopped);
}

} // namespace
} // namespace tarvello
