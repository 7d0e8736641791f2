/*
 * Tests LineReader on files written to a scratch folder. read_all reads until at_end, pairing each
 * line with the end state after it, and turns a thrown Fatal into its message without the leading
 * path. The cases fix how lines split: a line feed ends a line, and one carriage return just
 * before it is dropped. Other carriage returns and NUL bytes are kept. A file that ends in a line
 * break yields a final empty line. A line over 999 bytes stops the reading with an error that
 * names its line number.
 */
#include "io/error.h"
#include "io/line_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvello {
namespace {

using Lines = std::vector<std::pair<std::string, bool>>; // each line, and the end state after it

/// Each line of `bytes`, read from a file, and the error that ended the reading, after the file's
/// path, if one did.
std::pair<Lines, std::string> read_all(const testing::ScratchDir &dir, const std::string &bytes) {
  dir.write("f", bytes);
  const std::string path = (dir.path() / "f").string();
  LineReader reader;
  EXPECT_FALSE(reader.open(path.c_str()).failed());
  Lines lines;
  try {
    while (!reader.at_end()) {
      const std::string_view line = reader.read_line();
      // at_end is asked right after read_line, so each pair records whether that line was the
      // last.
      lines.emplace_back(std::string(line), reader.at_end());
    }
  } catch (const Fatal &e) {
    const std::string what = e.what();
    // rfind(path, 0) == 0 tests for a prefix: "<path>:2: line longer than 999 characters" becomes
    // ":2: line longer than 999 characters", while a message without the path is kept whole.
    return {lines, what.rfind(path, 0) == 0 ? what.substr(path.size()) : what};
  }
  return {lines, ""};
}

struct ReaderCase {
  const char *name;
  std::string bytes;
  Lines expected;
  std::string error{}; ///< what ends the reading, after the path
};

class ReadLines : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReadLines, SplitsAtLineFeedsAndEndsLikeTheListingFormat) {
  const testing::ScratchDir dir;
  EXPECT_EQ(read_all(dir, GetParam().bytes), std::make_pair(GetParam().expected, GetParam().error));
}

// 999 bytes is the longest line read. One more byte, or a carriage return that no line feed
// follows, makes a line too long.
const std::string k999(999, 'x');
const std::string kTooLong1 = ":1: line longer than 999 characters";
const std::string kTooLong2 = ":2: line longer than 999 characters";

// The errors count lines from 1, and lines read before the long one are still recorded, as in
// TooLongEnded.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ReadLines,
    ::testing::Values(
        ReaderCase{"EndsWithLineBreak", "a\r\nb\r\n", {{"a", false}, {"b", false}, {"", true}}},
        ReaderCase{"LastLineUnended", "a\r\nb", {{"a", false}, {"b", true}}},
        ReaderCase{"Empty", "", {{"", true}}},
        ReaderCase{"BareLineFeeds", "a\nb\n", {{"a", false}, {"b", false}, {"", true}}},
        ReaderCase{"InnerCarriageReturnKept", "a\rb\r\n", {{"a\rb", false}, {"", true}}},
        ReaderCase{"CarriageReturnAtEndOfFileKept", "a\r", {{"a\r", true}}},
        ReaderCase{"OnlyTheLastCarriageReturnDropped", "a\r\r\n", {{"a\r", false}, {"", true}}},
        ReaderCase{"NulIsAnOrdinaryByte",
                   std::string("xy\0z\r\n", 6),
                   {{std::string("xy\0z", 4), false}, {"", true}}},
        ReaderCase{"LongestLine", k999 + "\r\n" + k999, {{k999, false}, {k999, true}}},
        ReaderCase{"LongestLineWithABareLineFeed", k999 + "\n", {{k999, false}, {"", true}}},
        ReaderCase{"TooLongEnded", "ok\r\n" + k999 + "y\r\n", {{"ok", false}}, kTooLong2},
        ReaderCase{"TooLongUnended", k999 + "y", {}, kTooLong1},
        ReaderCase{"TooLongByACarriageReturnAtTheEnd", k999 + "\r", {}, kTooLong1},
        ReaderCase{"TooLongWithABareLineFeed", k999 + "y\n", {}, kTooLong1},
        ReaderCase{"TooLongByACarriageReturnBeforeItsEnd", k999 + "\r\r\n", {}, kTooLong1},
        ReaderCase{"TooLongAndHuge", std::string(200000, 'z'), {}, kTooLong1}),
    testing::by_name);

TEST(LineReader, ReadsLinesAcrossBlockBoundaries) {
  const testing::ScratchDir dir;
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 20000; ++i) {
    // Lengths cycle from 0 to 996 over about ten million bytes, so block boundaries fall at many
    // points within lines.
    std::string line(static_cast<std::size_t>(i % 997), static_cast<char>('a' + i % 26));
    bytes += line + "\r\n";
    expected.emplace_back(line, false);
  }
  expected.emplace_back("", true);
  EXPECT_EQ(read_all(dir, bytes).first, expected);
}

// A longest line whose CR is a block's last byte is read whole, not taken for one too long.
TEST(LineReader, ReadsALongestLineEndingWithItsBlock) {
  const testing::ScratchDir dir;
  std::string bytes;
  Lines expected;
  const auto add = [&](const std::string &line) {
    bytes += line + "\r\n";
    expected.emplace_back(line, false);
  };
  // Lines of 902 bytes fill the block until fewer than 2000 bytes of it remain.
  while (bytes.size() < byte_scan::kBlock - 2000) {
    add(std::string(900, 'f'));
  }
  // This line brings the size to exactly kBlock - 1000. The k999 line then fills bytes kBlock -
  // 1000 to kBlock - 2, its CR is at kBlock - 1, and its LF opens the next block. The padding is
  // never negative: the loop stops below kBlock - 1098.
  add(std::string(byte_scan::kBlock - 1000 - bytes.size() - 2, 'g'));
  add(k999);
  expected.emplace_back("", true);
  EXPECT_EQ(read_all(dir, bytes).first, expected);
}

TEST(LineReader, OpenReportsMissingFilesAndDirectories) {
  const testing::ScratchDir dir;
  LineReader missing;
  EXPECT_TRUE(missing.open((dir.path() / "absent").string().c_str()).failed());
  LineReader directory;
  // Opening a folder fails just as opening a missing file does.
  EXPECT_TRUE(directory.open(dir.path().string().c_str()).failed());
}

} // namespace
} // namespace tarvello
