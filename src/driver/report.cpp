#include "driver/report.h"

#include "driver/rules.h"
#include "io/error.h"
#include "io/line_reader.h"
#include "tables/tables.h"

#include <exception>
#include <ostream>

#include <algorithm>
#include <bitset>
#include <limits>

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

/// The count, then its words, as the count asks, with `detail` for each "{}".
static std::string counted(std::size_t count, const Words &words, std::string_view detail = "") {
  std::string text(count == 1 ? words.one : words.many);
  for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at))
    text.replace(at, 2, detail);
  return std::to_string(count) + text;
}

constexpr Words kMisses{" reference line found no match and was kept",
                        " reference lines found no match and were kept"};
constexpr Words kReferenceLines{" reference line", " reference lines"};
constexpr Words kNames{" name", " names"}, kOtherNames{" other name", " other names"};
constexpr Words kNumbers{" number", " numbers"}, kOtherNumbers{" other number", " other numbers"};
constexpr Words kLoose{" {} operand names no {} entry of ", " {} operands name no {} entry of "};
constexpr Words kOperands{" {} operand", " {} operands"}, kEntries{" {} entry", " {} entries"};
constexpr Words kDoubles{" {} number has more than one {} entry",
                         " {} numbers have more than one {} entry"};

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
  message::print_warning(err, before + counted(lines.count, words, detail) + ": " +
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

/// `text` as the other encoding a Windows text is saved in writes it: ANSI (Latin-1) as UTF-8, or
/// UTF-8 as ANSI; empty where it is all ASCII, or has no such form.
static std::string recoded(std::string_view text) {
  const bool utf8 = message::is_utf8(text);
  std::string other;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
      other += text[at];
    else if (!utf8)
      other += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0xC4) // U+0080 to U+00FF, the letters ANSI has
      other += static_cast<char>((c & 0x03) << 6 | (text[++at] & 0x3F));
    else
      return "";
  }
  return other == text ? "" : other;
}

/// Why a line of `table` missed `key` where a user would see it match: other white space (other
/// blanks and tabs, or blanks and tabs after the key), another encoding, or the name alone or too
/// early in the line; "; TABLE:N holds it ...".
static std::string hint_of(const ReferenceTable &table, std::string_view key,
                           std::string_view listing) {
  const std::string wanted = alike(key.substr(0, key.find_last_not_of(" \t") + 1));
  const std::string other = recoded(key);
  const std::string_view name = key.substr(std::min(key.find_first_not_of(" \t"), key.size()));
  LineReader file;
  try {
    if (wanted.empty() || file.open(table.path, FileKind::table).failed()) return "";
    for (std::int64_t number = 1; !file.at_end(); ++number) {
      const std::string_view line = file.read_line();
      const std::string at = "; " + message::position(table.path, number) + " holds it ";
      std::vector<std::size_t> from;
      const std::string mended = alike(line, &from);
      // Only where the mended key stands where a lookup looks for it.
      for (std::size_t i = mended.find(wanted); i != std::string::npos;
           i = mended.find(wanted, i + 1))
        if (from[i] >= table.search_start) return at + "with other white space";
      if (!other.empty() && line.find(other, table.search_start) != std::string_view::npos) {
        const bool utf8 = message::is_utf8(other);
        return at + "saved as " + (utf8 ? "UTF-8" : "ANSI") + ", where " + std::string(listing) +
               " is saved as " + (utf8 ? "ANSI" : "UTF-8") + ": save both the same way";
      }
      const std::string_view last = line.substr(0, line.find_last_not_of(" \t") + 1);
      if (!name.empty() && last.size() - name.size() < table.search_start &&
          last.substr(last.size() - std::min(last.size(), name.size())) == name) {
        return at + "before position " + std::to_string(table.search_start) +
               ": a table line is the whole line to write, with the name from there on";
      }
    }
  } catch (const std::exception &) { // a line too long, or a failed read: no hint
  }
  return "";
}

/// Names that each gather lines: one warning for each of the first kKeysNamed, most lines first
/// and among equals the first met first, with `name` quoting it, its first lines (all it keeps
/// where it is the only one) and `hint`; then one that sums the rest in `words`, of lines and of
/// names. `unkept` lines are of names only counted.
template <typename Key, typename Name, typename Hint>
static void warn_of_names(std::ostream &err, const std::string &at, std::vector<Key> keys,
                          std::size_t unkept, const Words (&words)[2], std::string_view kind,
                          const char *listing, Name name, Hint hint) {
  const auto named = keys.begin() + static_cast<long>(std::min(keys.size(), kKeysNamed));
  std::partial_sort(keys.begin(), named, keys.end(), [](const Key &a, const Key &b) {
    return a.second.count != b.second.count ? a.second.count > b.second.count
                                            : a.second.first[0] < b.second.first[0];
  });
  const std::size_t lines = keys.size() == 1 ? LineTally::kShown : kLinesNamed;
  for (auto key = keys.begin(); key != named; ++key)
    message::print_warning(err, at + name(key->first) + " at " +
                                    listed(key->second, listing, lines) + hint(key->first));
  std::size_t rest = unkept;
  for (auto key = named; key != keys.end(); ++key) rest += key->second.count;
  if (rest > 0) { // past the keys named: more of them than kKeysNamed
    message::print_warning(err, at + counted(rest, words[0], kind) + " for " +
                                    (unkept > 0 ? "more than " : "") +
                                    counted(keys.size() - kKeysNamed, words[1]));
  }
}

/// A table's misses: one warning with their count; where they are all for one
/// key, its lines in the same warning; else one warning for each key.
static void warn_of_misses(std::ostream &err, const ReferenceTable &table,
                           const TableStatus &status, const char *listing) {
  const std::string at = message::shown(table.path) + ": ";
  const std::string text = at + counted(status.misses.count, kMisses);
  std::vector<KeyTally::Key> keys = status.missed_keys.keys();
  const std::size_t unkept = status.missed_keys.unkept();
  const auto hint = [&](std::string_view key) { return hint_of(table, key, listing); };
  if (keys.size() == 1 && unkept == 0)
    return message::print_warning(err, text + ": " + quoted_key(keys[0].first) + " at " +
                                           listed(keys[0].second, listing) + hint(keys[0].first));
  const std::string more = unkept > 0 ? "more than " : "";
  message::print_warning(err, text + ", for " + more + counted(keys.size(), kNames));
  warn_of_names(err, at, std::move(keys), unkept, {kReferenceLines, kOtherNames}, "", listing,
                quoted_key, hint);
}

/// A letter's operand lines whose number has no entry, and its numbers with more than one entry.
static void warn_of_numbers(std::ostream &err, const NumberCheck &check, char letter,
                            std::string_view kind, const char *listing) {
  const auto name = [&](std::int32_t number) {
    return quoted_key(letter + std::to_string(number));
  };
  const auto none = [](std::int32_t) { return std::string(); };
  std::size_t lines = 0;
  for (const auto &number : check.loose) lines += number.second.count;
  if (lines > 0) {
    message::print_warning(err, counted(lines, kLoose, kind) + message::shown(listing) + ", for " +
                                    counted(check.loose.size(), kNumbers));
    warn_of_names(err, "", NumberCheck::Numbers(check.loose.begin(), check.loose.end()), 0,
                  {kOperands, kOtherNumbers}, kind, listing, name, none);
  }
  if (!check.doubles.empty()) {
    message::print_warning(err, counted(check.doubles.size(), kDoubles, kind));
    warn_of_names(err, "", check.doubles, 0, {kEntries, kOtherNumbers}, kind, listing, name, none);
  }
  if (check.stopped)
    message::print_warning(err, "the " + std::string(kind) +
                                    " numbers are too many and too spread out to check them "
                                    "all: the check stopped counting; the result is unchanged");
}

/// "label entries L100 to L187", or "no label entries".
static std::string held(const NumberCheck &check, char letter, std::string_view kind) {
  if (!check.has_entries()) return "no " + std::string(kind) + " entries";
  return std::string(kind) + " entries " + letter + std::to_string(check.lowest) + " to " + letter +
         std::to_string(check.highest);
}

/// The number after the highest entry, where there is one.
static std::string next(const NumberCheck &check, char letter) {
  if (!check.has_entries() || check.highest == std::numeric_limits<std::int32_t>::max()) return "";
  return letter + std::to_string(check.highest + 1);
}

std::string result_held(const RuleDoubts &doubts) {
  const std::string l = next(doubts.labels, 'L'), s = next(doubts.strings, 'S');
  const std::string starts = l.empty() || s.empty() ? l + s : l + " and " + s;
  return "the result holds " + held(doubts.labels, 'L', "label") + " and " +
         held(doubts.strings, 'S', "string") +
         (starts.empty() ? "" : "; a listing to follow starts at " + starts);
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
  warn_of_numbers(err, doubts.labels, 'L', "label", listing);
  warn_of_numbers(err, doubts.strings, 'S', "string", listing);
  for (const ReferenceTable &table : reference_tables) // said early, scrolled away, said anew
    if (!tables.of(table).unended_text.empty() && tables.of(table).unended_misses.count == 0)
      message::print_warning(err, unended_warning(table, tables.of(table)));
  if (!doubts.left_over.empty()) message::print_warning(err, doubts.left_over);
}

} // namespace tarvello
