#include "driver/rules.h"

#include "tables/lookup.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvello {

constexpr std::size_t kTexts = kRuleTexts;
/// What text_at finds where a text with other white space begins, or none: after every text.
constexpr std::size_t kNear = kTexts;
constexpr std::size_t kNone = kTexts + 1;

/// Each text's first byte plus twice its second (ASCII), modulo 256, in every place of a vector:
/// one sum and one comparison for each text find where a text may begin; the exact tests turn down
/// other pairs.
constexpr std::array<byte_scan::Bytes, kTexts> kSums = [] {
  std::array<byte_scan::Bytes, kTexts> sums{};
  for (std::size_t i = 0; i < kTexts; ++i)
    sums[i] = byte_scan::Bytes{} +
              static_cast<unsigned char>(rule_texts[i].text[0] + 2 * rule_texts[i].text[1]);
  return sums;
}();

/// For each byte, one bit for each text that begins with it.
constexpr std::array<unsigned, 256> kFirsts = [] {
  std::array<unsigned, 256> firsts{};
  for (std::size_t i = 0; i < kTexts; ++i)
    firsts[static_cast<unsigned char>(rule_texts[i].text[0])] |= 1U << i;
  return firsts;
}();

namespace {
/// The first bytes of a text, up to its white space and at most eight, as a word and
/// the mask of the bytes that count, and where the white space stands (or npos).
struct Head {
  std::uint64_t bytes = 0, mask = 0;
  std::size_t gap = 0;
};
} // namespace
const std::array<Head, kTexts> kHeads = [] {
  std::array<Head, kTexts> heads{};
  for (std::size_t i = 0; i < kTexts; ++i) {
    heads[i].gap = rule_texts[i].text.find_first_of(" \t");
    const std::size_t size = std::min({rule_texts[i].text.size(), heads[i].gap, std::size_t{8}});
    std::memcpy(&heads[i].bytes, rule_texts[i].text.data(), size);
    std::memset(&heads[i].mask, 0xff, size);
  }
  return heads;
}();

/// The places in the kWidth bytes at `at` where a text may begin.
static byte_scan::Bytes candidates(const char *at) {
  const byte_scan::Bytes after = byte_scan::load(at + 1);
  const byte_scan::Bytes sum = byte_scan::load(at) + after + after;
  byte_scan::Bytes found{};
  for (const byte_scan::Bytes &s : kSums) found |= sum == s;
  return found;
}

static bool begins(const char *at, const char *end, std::string_view text) {
  return static_cast<std::size_t>(end - at) >= text.size() &&
         byte_scan::same(at, text.data(), text.size());
}

/// Whether `text` begins at `at` with its white space at `gap` replaced by other blanks and tabs.
static bool near(const char *at, const char *end, std::string_view text, std::size_t gap) {
  if (gap == std::string_view::npos || !begins(at, end, text.substr(0, gap))) return false;
  const char *after = at + gap;
  while (after < end && (*after == ' ' || *after == '\t')) ++after;
  const std::string_view white(at + gap, static_cast<std::size_t>(after - at) - gap);
  return !white.empty() && white != text.substr(gap, 1) && begins(after, end, text.substr(gap + 1));
}

/// The first of the texts that begin at `at`, kNear, or kNone.
[[gnu::always_inline]] static inline std::size_t text_at(const char *at, const char *end) {
  // Bytes past the line are read too; the mask or the length rules them out.
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  std::size_t best = kNone;
  for (unsigned texts = kFirsts[static_cast<unsigned char>(*at)]; texts != 0; texts &= texts - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(texts));
    const std::string_view text = rule_texts[i].text;
    if ((word & kHeads[i].mask) == kHeads[i].bytes)
      best = std::min(best, begins(at, end, text)                ? i
                            : near(at, end, text, kHeads[i].gap) ? kNear
                                                                 : kNone);
  }
  return best;
}

/// The choice itself, inlined in the main loop; the first line calls it through choose_rule.
[[gnu::always_inline]] static inline Choice chosen(byte_scan::Padded line) {
  std::size_t best = kNone; // no other text can come before the first
  const char *const end = line.data() + line.size();
  for (const char *at = line.data(); at + 1 < end && best != 0; at += byte_scan::kWidth) {
    byte_scan::find_set(
        candidates(at),
        [&](std::size_t i) {
          if (at + i + 1 >= end) return true; // the bytes after the line
          best = std::min(best, text_at(at + i, end));
          return best == 0;
        });
  }
  if (best < kTexts) return {rule_texts[best].rule, best};
  const char first = line.empty() ? '\0' : line.front();
  if (first == 'L') return {Rule::label_entry, kTexts};
  if (first == 'S') return {Rule::string_entry, kTexts};
  return {best == kNear ? Rule::near_miss : Rule::copy, kTexts};
}

Choice choose_rule(byte_scan::Padded line) { return chosen(line); }

void rewrite_line(RunState &st, byte_scan::Padded line) {
  const Choice choice = chosen(line);
  // A line that a text chose holds that text, so it has a first character.
  if (choice.text < kTexts && (line.front() == 'L' || line.front() == 'S'))
    st.doubts.note_taken_entry(choice.text, st.in.line_number());
  switch (choice.rule) {
  case Rule::function: return replace_reference_line(st, line, function_table);
  case Rule::handler: return replace_reference_line(st, line, handler_table);
  case Rule::push_event: return replace_following_line(st, line, push_event_table);
  case Rule::fetch_id: return replace_following_line(st, line, fetch_id_table);
  case Rule::label_operand: return renumber_label_operand(st, line);
  case Rule::string_operand: return renumber_string_operand(st, line);
  case Rule::label_entry: return renumber_label_entry(st, line);
  case Rule::string_entry: return renumber_string_entry(st, line);
  case Rule::near_miss: st.doubts.near_misses.add(st.in.line_number()); break;
  case Rule::copy: break;
  }
  st.out.put_line(line);
}

} // namespace tarvello
