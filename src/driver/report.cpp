#include "driver/report.h"

#include "driver/rules.h"
#include "io/error.h"
#include "io/line_reader.h"
#include "tables/tables.h"

#include <exception>
#include <ostream>

#include <algorithm>
#include <bitset>

namespace tarvello {

/// A key or a rule text as quoted text shows it: a tab as \t, so a backslash as \\, and a quote as
/// \", so that the quote that ends it is the first one bare.
static std::string quoted_key(std::string_view key) {
  std::string text = "\"";
  for (std::size_t at = 0, next = 0; at <= key.size(); at = next + 1) {
    next = std::min(key.find_first_of("\t\\\"", at), key.size());
    text += message::printable(key.substr(at, next - at));
    if (next < key.size())
      text += key[next] == '\t' ? std::string("\\t") : "\\" + std::string(1, key[next]);
  }
  return text + "\"";
}

/// The texts are named only when they are few; past that, a list helps no one.
constexpr std::size_t kNamed = 3;

/// The rule texts whose bits are set.
static std::string texts_named(unsigned bits) {
  std::string named;
  const std::size_t count = std::bitset<32>(bits).count();
  std::size_t done = 0;
  for (std::size_t i = 0; i < kRuleTexts && count <= kNamed; ++i) {
    if ((bits >> i & 1U) == 0) continue;
    named += (done == 0 ? "" : done + 1 == count ? " or " : ", ") + quoted_key(rule_texts[i].text);
    ++done;
  }
  return named;
}

/// "COUNT ONE" or "COUNT MANY", as the count asks.
static std::string counted(std::size_t count, const char *one, const char *many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

/// "path:N, path:M" for the first `named` lines at most, and ", and K more" past them.
static std::string listed(const LineTally &lines, std::string_view listing,
                          std::size_t named = LineTally::kShown) {
  std::string text;
  const std::size_t shown = std::min({lines.count, LineTally::kShown, named});
  for (std::size_t i = 0; i < shown; ++i)
    text += (i == 0 ? "" : ", ") + message::position(listing, lines.first[i]);
  const std::size_t more = lines.count - shown;
  return more > 0 ? text + ", and " + std::to_string(more) + " more" : text;
}

/// A kind of warning that names listing lines: its words after the count, for one line and for
/// many, with "{}" where a detail stands.
struct Words {
  std::string_view one, many;
};

constexpr Words kUnreadMisses{" reference line was kept, as the table cannot be read ({})",
                              " reference lines were kept, as the table cannot be read ({})"};
constexpr Words kUnendedMisses{
    " reference line was kept, as its match stands on the last line, {}, which has no line break "
    "and is never tried; add a line break after it",
    " reference lines were kept, as their matches stand on the last line, {}, which has no line "
    "break and is never tried; add a line break after it"};
constexpr Words kPartialNames{" reference line matched only the start of a longer name",
                              " reference lines matched only the start of a longer name"};
constexpr Words kTakenEntries{
    " line that begins with L or S was taken by {} and not renumbered as an entry",
    " lines that begin with L or S were taken by {} and not renumbered as entries"};
constexpr Words kNoNumbers{" line has no number after its L or S and was renumbered from 0",
                           " lines have no number after their L or S and were renumbered from 0"};
constexpr Words kNearMisses{
    " line differs from a rule's text only in white space and was copied unchanged",
    " lines differ from a rule's text only in white space and were copied unchanged"};

/// The one way a warning of the report is worded: `before`, the count of `lines` in `words`
/// with `detail` in them, then where the lines are. Nothing where there are none.
static void warn_of(std::ostream &err, const std::string &before, const LineTally &lines,
                    const Words &words, const std::string &detail, const char *listing) {
  if (lines.count == 0) return;
  std::string text(lines.count == 1 ? words.one : words.many);
  if (const std::size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, detail);
  message::print_warning(err, before + std::to_string(lines.count) + text + ": " +
                                  listed(lines, listing));
}

/// What each rule that changes a line takes the line for, in the rules' order.
constexpr std::string_view kKinds[] = {"a reference line",
                                       "a reference line",
                                       "a reference line",
                                       "a reference line",
                                       "a line with a label operand",
                                       "a line with a string operand",
                                       "a label entry",
                                       "a string entry"};
static_assert(std::size(kKinds) == static_cast<std::size_t>(Rule::near_miss));

/// How many keys of a table's misses are named, and how many lines of each.
constexpr std::size_t kKeysNamed = 10;
constexpr std::size_t kLinesNamed = 3;

/// `text` with each run of blanks and tabs as one blank, and where each of its bytes came from.
static std::string alike(std::string_view text, std::vector<std::size_t> *from = nullptr) {
  std::string same;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool blank = text[at] == ' ' || text[at] == '\t';
    if (blank && !same.empty() && same.back() == ' ') continue;
    same += blank ? ' ' : text[at];
    if (from != nullptr) from->push_back(at);
  }
  return same;
}

/// Where a line of `table` would match `key` if only its white space were mended (other blanks and
/// tabs, or blanks and tabs after the key), "; TABLE:N holds it with other white space".
static std::string white_space_hint(const ReferenceTable &table, std::string_view key) {
  const std::string wanted = alike(key.substr(0, key.find_last_not_of(" \t") + 1));
  LineReader file;
  try {
    if (wanted.empty() || file.open(table.path, FileKind::table).failed()) return "";
    for (std::int64_t number = 1; !file.at_end(); ++number) {
      const std::string_view line = file.read_line();
      if (line.find(key, table.search_start) != std::string_view::npos)
        continue; // a line never tried
      std::vector<std::size_t> from;
      const std::string mended = alike(line, &from);
      // Only where the mended key stands where a lookup looks for it.
      for (std::size_t at = mended.find(wanted); at != std::string::npos;
           at = mended.find(wanted, at + 1))
        if (from[at] >= table.search_start)
          return "; " + message::position(table.path, number) + " holds it with other white space";
    }
  } catch (const std::exception &) { // a line too long, or a failed read: no hint
  }
  return "";
}

/// A key as the report names it: quoted, where its first `named` lines are, and the hint.
static std::string named_key(const ReferenceTable &table, const KeyTally::Key &key,
                             const char *listing, std::size_t named) {
  return quoted_key(key.first) + " at " + listed(key.second, listing, named) +
         white_space_hint(table, key.first);
}

/// A table's misses: one warning with their count; where they are all for one
/// key, its lines in the same warning; else one warning for each key, most lines
/// first, and the keys past those summed.
static void warn_of_misses(std::ostream &err, const ReferenceTable &table,
                           const TableStatus &status, const char *listing) {
  const std::string at = message::shown(table.path) + ": ";
  const std::string text =
      at + counted(status.misses.count, " reference line found no match and was kept",
                   " reference lines found no match and were kept");
  const std::vector<KeyTally::Key> keys = status.missed_keys.by_count();
  const std::size_t unkept = status.missed_keys.unkept();
  if (keys.size() == 1 && unkept == 0)
    return message::print_warning(err, text + ": " +
                                           named_key(table, keys[0], listing, LineTally::kShown));
  const std::string more = unkept > 0 ? "more than " : "";
  message::print_warning(err, text + ", for " + more + counted(keys.size(), " name", " names"));
  std::size_t rest = unkept;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (i < kKeysNamed)
      message::print_warning(err, at + named_key(table, keys[i], listing, kLinesNamed));
    else
      rest += keys[i].second.count;
  if (rest > 0) { // past the keys named: more of them than kKeysNamed
    message::print_warning(
        err, at + counted(rest, " reference line", " reference lines") + " for " + more +
                 counted(keys.size() - kKeysNamed, " other name", " other names"));
  }
}

std::vector<KeyTally::Key> KeyTally::by_count() const {
  std::vector<Key> sorted(keys_.begin(), keys_.end());
  std::sort(sorted.begin(), sorted.end(), [](const Key &a, const Key &b) {
    return a.second.count != b.second.count ? a.second.count > b.second.count
                                            : a.second.first[0] < b.second.first[0];
  });
  return sorted;
}

void report_end(const TableStatuses &tables, const RuleDoubts &doubts, const char *listing,
                std::ostream &err) {
  if (doubts.first_line) { // set only where a rule would change the line
    message::print_warning(
        err,
        message::at_line(listing, 1,
                         "the first line is copied as it stands, though it is " +
                             std::string(kKinds[static_cast<std::size_t>(*doubts.first_line)])));
  }
  for (const ReferenceTable &table : reference_tables) {
    const TableStatus &status = tables.of(table);
    const std::string at = message::shown(table.path) + ": ";
    const Cause &unreadable = status.unreadable;
    if (unreadable.failed()) {
      warn_of(err, at, status.misses, kUnreadMisses,
              unreadable.text() +
                  (unreadable.missing() ? message::extension_hint(table.path, "; ") : ""),
              listing);
    } else if (status.misses.count > 0) {
      warn_of_misses(err, table, status, listing);
    }
    warn_of(err, at, status.unended_misses, kUnendedMisses,
            message::position(table.path, status.unended_line), listing);
  }
  for (const ReferenceTable &table : reference_tables)
    warn_of(err, message::shown(table.path) + ": ", tables.of(table).partial_names, kPartialNames,
            "", listing);
  const std::string texts = texts_named(doubts.taking_texts);
  warn_of(err, "", doubts.taken_entries, kTakenEntries, texts.empty() ? "other rules" : texts,
          listing);
  warn_of(err, "", doubts.no_numbers, kNoNumbers, "", listing);
  warn_of(err, "", doubts.near_misses, kNearMisses, "", listing);
  if (!doubts.left_over.empty())
    message::print_warning(err, doubts.left_over); // said early, scrolled away
}

} // namespace tarvello
