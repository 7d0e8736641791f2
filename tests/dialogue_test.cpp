/*
 * Tests the reading of numeric answers from console input, first as a raw stream through
 * read_answer and then through ask_offset, which prompts and either asks again or fails.
 * answers_to turns typed text into a list of answers, with "nan" standing for any answer that is
 * not a number, so that each ReadAnswer case is one string compared with one list. Each AskOffset
 * case builds a Console over an in-memory input, a screen sink and an error stream, then checks
 * three things: the value returned, the Fatal text if one is thrown, and what reached the screen
 * and the error stream.
 */
#include "driver/dialogue.h"
#include "io/error.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tarvello {
namespace {

/// Answers written as "12" or "nan" (no number), up to the end of the input.
std::vector<std::string> answers_to(const std::string &typed) {
  ConsoleInput in(typed);
  std::vector<std::string> seen;
  // The cap of ten answers ends the loop even if the reader never reports end of input, so a
  // failing case stops instead of hanging.
  for (Answer answer = read_answer(in, false);
       answer.kind != AnswerKind::end_of_input && seen.size() < 10; answer = read_answer(in, false))
    seen.push_back(answer.kind == AnswerKind::number ? std::to_string(answer.value) : "nan");
  return seen;
}

struct AnswerCase {
  std::string typed;
  std::vector<std::string> expected;
};

class ReadAnswer : public ::testing::TestWithParam<AnswerCase> {};

// The typed text is added to the failure message because the parameter alone does not show which
// case failed.
TEST_P(ReadAnswer, ReadsAStreamOfCharacters) {
  EXPECT_EQ(answers_to(GetParam().typed), GetParam().expected)
      << "typed: '" << GetParam().typed << "'";
}

// After a non-number, the rest of its line is dropped: "2147483648 2\n1" gives {"nan", "1"}, not
// three answers. The range bounds are exact, so 2147483647 is read as a number and 2147483648 as
// "nan". Blank-only input gives no answers, and a leading UTF-8 byte-order mark is passed over.
INSTANTIATE_TEST_SUITE_P(
    Typed, ReadAnswer,
    ::testing::Values(
        AnswerCase{"10 20", {"10", "20"}}, AnswerCase{"10\r\n20\r\n", {"10", "20"}},
        AnswerCase{"12abc\n7\n", {"nan", "7"}}, AnswerCase{"abc def 9\n5", {"nan", "5"}},
        AnswerCase{"+\n3", {"nan", "3"}}, AnswerCase{"- 3\n4", {"nan", "4"}},
        AnswerCase{"-0004", {"-4"}}, AnswerCase{"+8", {"8"}},
        AnswerCase{"2147483647", {"2147483647"}}, AnswerCase{"-2147483648", {"-2147483648"}},
        AnswerCase{"2147483648 2\n1", {"nan", "1"}}, AnswerCase{"-2147483649\n1", {"nan", "1"}},
        AnswerCase{"99999999999999999999999\n6", {"nan", "6"}}, AnswerCase{"", {}},
        AnswerCase{" \n\t ", {}}, AnswerCase{"x", {"nan"}},
        AnswerCase{"1O0\n0x10\n1e3\n1,000\n10 20", {"nan", "nan", "nan", "nan", "10", "20"}},
        AnswerCase{"\xEF\xBB\xBF"
                   "100\n5",
                   {"100", "5"}}));

struct AskCase {
  const char *name;
  bool interactive;
  std::string typed;
  std::string screen;
  std::string err;
  // When asks is greater than one, every call must return 5 before the screen and error stream are
  // compared.
  std::string error; // the Fatal that ends the dialogue, or empty when 5 is read
  int asks = 1;      // each answer 5
  bool shows_typed_ahead = false;
};

class AskOffset : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskOffset, AsksAgainOnlyAtATerminal) {
  const AskCase &c = GetParam();
  ConsoleInput in(c.typed);
  TextSink screen_sink;
  std::ostringstream err;
  const Console console{in, screen_sink, err, c.interactive, c.shows_typed_ahead};
  OutBuffer screen(screen_sink);
  // A thrown Fatal skips the remaining asks and the check for an empty error, but the screen and
  // error stream are still checked against the case.
  try {
    for (int i = 0; i < c.asks; ++i) EXPECT_EQ(ask_offset("Q: ", console, screen), 5);
    EXPECT_EQ(c.error, "");
  } catch (const Fatal &e) {
    EXPECT_EQ(e.what(), c.error);
  }
  EXPECT_EQ(screen_sink.text, c.screen);
  EXPECT_EQ(err.str(), c.err);
}

// Every rejected-answer message ends in kRange; kDigitsOnly is added where digits are run into
// other text and no better hint fits, as with "1O0" and "100,99999999999".
const std::string kRange = " is not a whole number from -2147483648 to 2147483647";
const std::string kDigitsOnly = "; type digits only, as in 100 or -5";

// With interactive set, a bad answer goes to err with a "tarvello: " prefix and the prompt repeats
// ("Q: Q: "); without it, the first bad answer throws. Quoted answers are cut to 40 characters and
// "...", never in the middle of a multi-byte letter. 998 zeros followed by 5 (999 characters) is
// still read as 5, while one more zero makes the word no number.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskOffset,
    ::testing::Values(
        AskCase{"TerminalAsksAgain", true, "abc def\n5\n",
                "Q: Q: ", "tarvello: \"abc\"" + kRange + "\n", ""},
        AskCase{"TerminalInputEnds", true, "99999999999",
                "Q: Q: ", "tarvello: \"99999999999\"" + kRange + "\n",
                "standard input ended before a number was given"},
        AskCase{"PipeFailsAtOnce", false, "-x\n5\n", "Q: ", "", "\"-x\"" + kRange},
        AskCase{"LongAnswerIsCut", false, std::string(50, 'z') + "\t\x01", "Q: ", "",
                "\"" + std::string(40, 'z') + "...\"" + kRange},
        // A surrogate's three bytes are no UTF-8.
        AskCase{"ControlCharactersShown", false,
                "a\x1b[2J\x7f"
                "b\xED\xA0\x80",
                "Q: ", "", "\"a?[2J?b???\"" + kRange},
        // A letter in any script shows; a byte-order mark, which shows as nothing, does not.
        AskCase{"LettersShownMarksNot", false,
                "\xEF\xBB\xBF\xEF\xBB\xBF"
                "1\xD0\x9E"
                "0",
                "Q: ", "",
                "\"?1\xD0\x9E"
                "0\"" +
                    kRange},
        // What draws nothing or moves text shows; a joiner, part of a word, stays.
        AskCase{"InvisibleCharactersShown", false,
                "\xE2\x80\x8B"
                "1\xE2\x80\xA8\xD8\x9C\xC2\xAD\xE2\x80\x8D"
                "0",
                "Q: ", "",
                "\"?1???\xE2\x80\x8D"
                "0\"" +
                    kRange},
        // Answers given the wrong way get the way that works.
        AskCase{"EntryGetsAHint", false, "L100\n5\n", "Q: ", "",
                "\"L100\"" + kRange + "; type the number alone: 100"},
        AskCase{"OutOfRangeEntryGetsNoHint", false, "L99999999999\n5\n", "Q: ", "",
                "\"L99999999999\"" + kRange},
        AskCase{"NumbersWithACommaGetAHint", false, "100,50\n", "Q: ", "",
                "\"100,50\"" + kRange +
                    "; type the numbers apart, with a blank between them: 100 50"},
        AskCase{"CommasAloneGetNoHint", false, ",\n", "Q: ", "", "\",\"" + kRange},
        AskCase{"SeparatorWithBlanksGetsAHint", false, "100; 50\n", "Q: ", "",
                "\"100;\"" + kRange +
                    "; type the numbers apart, with a blank between them: 100 50"},
        AskCase{"HintNeverSuggestsWhatIsRefused", false, "100,99999999999\n", "Q: ", "",
                "\"100,99999999999\"" + kRange + kDigitsOnly},
        AskCase{"LowerCaseEntryGetsAHint", false, "l100\n", "Q: ", "",
                "\"l100\"" + kRange + "; type the number alone: 100"},
        AskCase{"Utf16AnswersAreNamed", false,
                std::string("\xFF\xFE"
                            "5\0\n\0",
                            6),
                "Q: ", "", "standard input is UTF-16 text; save it as plain (ANSI or UTF-8) text"},
        AskCase{"CutAfterAWholeLetter", false, std::string(39, 'z') + "\xD0\x9Ez", "Q: ", "",
                "\"" + std::string(39, 'z') + "\xD0\x9E...\"" + kRange},
        AskCase{"LongestWordIsANumber", false, std::string(998, '0') + "5", "Q: ", "", ""},
        AskCase{"WordOverALinesLengthIsNoNumber", false, std::string(999, '0') + "5", "Q: ", "",
                "\"" + std::string(40, '0') + "...\"" + kRange},
        AskCase{"TerminalRejectsDigitsRunIntoText", true, "1O0\n5\n",
                "Q: Q: ", "tarvello: \"1O0\"" + kRange + kDigitsOnly + "\n", ""},
        AskCase{"TerminalAsksAgainAfterAnEmptyLine", true, " \n5\n", "Q: Q: ", "", ""},
        AskCase{"PipeSkipsEmptyLines", false, " \n\n5\n", "Q: ", "", ""},
        // After an answer ended by Enter, the next question waits for a line of its own.
        AskCase{"AnEmptyLineAfterAnAnswerAsksAgain", true, "5 \n\n5\n", "Q: Q: Q: ", "", "", 2},
        // At a terminal, an answer already typed when its prompt shows is echoed after it, as if
        // typed there.
        AskCase{"AnAnswerTypedAheadShowsAfterItsPrompt", true, "5 5\n", "Q: Q: 5\n", "", "", 2,
                true}),
    testing::by_name);

} // namespace
} // namespace tarvello
