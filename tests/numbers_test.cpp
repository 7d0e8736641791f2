/*
 * Tests read_number and add_offset. `read` places digits after the text but outside its view, so a
 * reader that ran past the end would change the result. The cases fix an atoi-like reading:
 * leading whitespace, one optional sign, and digits up to the first non-digit. Text with no digit
 * reads as 0, and a number outside the 32-bit range reads as no value.
 */
#include "io/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {
namespace {

struct NumberCase {
  std::string text;
  std::optional<std::int32_t> expected;
};

/// The number `text` holds, read with digits after it that are not its own.
std::optional<std::int32_t> read(const std::string &text) {
  // If read_number looked past the view, "12" would read as 1299999999.
  const std::string padded = text + "99999999";
  return read_number(
             byte_scan::Padded::with_room_after(std::string_view(padded).substr(0, text.size())))
      .value;
}

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, ReadsLikeAtoiAndRefusesOverflow) {
  EXPECT_EQ(read(GetParam().text), GetParam().expected) << "text: '" << GetParam().text << "'";
}

// Each width from one digit to past what 64 bits hold, against the plainest reading.
TEST(ReadNumber, EveryWidth) {
  for (std::size_t width = 1; width <= 22; ++width) {
    for (const char lead : {'1', '9'}) {
      // Width 3 gives "100" and "999".
      const std::string text = lead + std::string(width - 1, lead == '1' ? '0' : '9');
      // Strings of equal length compare like their numbers, so "1000000000" fits and "9999999999"
      // does not.
      const bool fits = width < 10 || (width == 10 && text <= "2147483647");
      const auto value =
          fits ? std::optional(static_cast<std::int32_t>(std::stoll(text))) : std::nullopt;
      EXPECT_EQ(read(text), value) << text;
      // None of these texts reaches -2147483648, so a negative fits exactly when its digits do.
      EXPECT_EQ(read("-" + text), fits ? std::optional(-*value) : std::nullopt) << "-" << text;
    }
  }
  EXPECT_EQ(read("18446744073709551617"), std::nullopt); // 1 once wrapped in 64 bits
}

// "000000000000000000000001" still reads as 1, so overflow goes by value and not by the count of
// digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ReadNumber,
    ::testing::Values(NumberCase{"12", 12}, NumberCase{"1234567", 1234567},
                      NumberCase{"12345678", 12345678}, NumberCase{"007", 7}, NumberCase{"1:", 1},
                      NumberCase{"1/", 1}, NumberCase{"12:3", 12}, NumberCase{"4 extra", 4},
                      NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{" \t\r\n\v\f5", 5},
                      NumberCase{"-3", -3}, NumberCase{"+8x", 8}, NumberCase{"- 3", 0},
                      NumberCase{"--3", 0}, NumberCase{"12.text", 12},
                      NumberCase{std::string("9\0"
                                             "9",
                                             3),
                                 9},
                      NumberCase{"2147483647", 2147483647},
                      NumberCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
                      NumberCase{"2147483648", std::nullopt},
                      NumberCase{"-2147483649", std::nullopt},
                      NumberCase{"000000000000000000000001", 1},
                      NumberCase{"99999999999999999999999999", std::nullopt}));

TEST(AddOffset, RefusesSumsOutsideTheRange) {
  EXPECT_EQ(add_offset(2, -5), -3);
  // 2147483647 is the largest sum accepted; one more is refused, as is going below -2147483648.
  EXPECT_EQ(add_offset(2147483640, 7), 2147483647);
  EXPECT_EQ(add_offset(2147483640, 8), std::nullopt);
  EXPECT_EQ(add_offset(-2147483647 - 1, -1), std::nullopt);
  EXPECT_EQ(add_offset(-2147483647, -1), -2147483647 - 1);
}

} // namespace
} // namespace tarvello
