#include "driver/report.h"

#include "driver/rules.h"
#include "io/error.h"
#include "tables/tables.h"

#include <bitset>
#include <string>

namespace tarvello {

namespace {

/// The texts are named only when they are few; past that, a list helps no one.
constexpr std::size_t kNamed = 3;

/// The rule texts whose bits are set, each quoted with its tab as \t.
std::string texts_named(unsigned bits) {
  std::string named;
  const std::size_t count = std::bitset<32>(bits).count();
  std::size_t done = 0;
  for (std::size_t i = 0; i < kRuleTexts && count <= kNamed; ++i) {
    if ((bits >> i & 1U) == 0) {
      continue;
    }
    named += done == 0 ? "\"" : done + 1 == count ? " or \"" : ", \"";
    for (const char c : rule_texts[i].text) {
      named += c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    named += '"';
    ++done;
  }
  return named;
}

/// "COUNT ONE" or "COUNT MANY", as the count asks.
std::string counted(const LineTally &lines, const char *one, const char *many) {
  return std::to_string(lines.count) + (lines.count == 1 ? one : many);
}

/// ": path:N, path:M", and ", and K more" past the lines shown.
std::string positions(const LineTally &lines, std::string_view listing) {
  std::string text;
  for (std::size_t i = 0; i < lines.shown(); ++i) {
    text += (i == 0 ? ": " : ", ") + message::position(listing, lines.first[i]);
  }
  const auto more = lines.count - static_cast<std::int64_t>(lines.shown());
  return more > 0 ? text + ", and " + std::to_string(more) + " more" : text;
}

/// One warning, `text` and the positions of `lines`, when there are any.
void warn_of(std::ostream &err, const LineTally &lines, const std::string &text, const char *listing) {
  if (lines.count > 0) {
    message::print_warning(err, text + positions(lines, listing));
  }
}

/// What a rule that changes a line takes the line for, or nothing.
std::string_view kind_of(Rule rule) {
  switch (rule) {
  case Rule::function:
  case Rule::handler:
  case Rule::push_event:
  case Rule::fetch_id:
    return "a reference line";
  case Rule::label_operand:
    return "a line with a label operand";
  case Rule::string_operand:
    return "a line with a string operand";
  case Rule::label_entry:
    return "a label entry";
  case Rule::string_entry:
    return "a string entry";
  case Rule::near_miss:
  case Rule::copy:
    break;
  }
  return {};
}

/// A table's misses, and why they missed when the table could not be read.
std::string misses(const char *table, const TableStatus &status) {
  const Cause &unreadable = status.unreadable;
  const bool one = status.misses.count == 1;
  return message::shown(table) + ": " + counted(status.misses, " reference line ", " reference lines ") +
         (!unreadable.failed()
              ? std::string(one ? "found no match and was kept" : "found no match and were kept")
              : std::string(one ? "was" : "were") + " kept, as the table cannot be read (" +
                    unreadable.text() + (unreadable.missing() ? message::extension_hint(table, "; ") : "") +
                    ")");
}

/// A table's misses whose key stands on its unended last line, which no lookup tries.
std::string unended_misses(const char *table, const TableStatus &status) {
  const bool one = status.unended_misses.count == 1;
  return message::shown(table) + ": " +
         counted(status.unended_misses, " reference line was", " reference lines were") + " kept, as " +
         (one ? "its match stands" : "their matches stand") + " on the last line, " +
         message::position(table, status.unended_line) +
         ", which has no line break and is never tried; add a line break after it";
}

} // namespace

void report_end(const TableStatuses &tables, const RuleDoubts &doubts, const char *listing,
                std::ostream &err) {
  if (const std::string_view kind = doubts.first_line ? kind_of(*doubts.first_line) : ""; !kind.empty()) {
    message::print_warning(
        err, message::at_line(listing, 1,
                              "the first line is copied as it stands, though it is " + std::string(kind)));
  }
  for (const ReferenceTable &table : reference_tables) {
    const TableStatus &status = tables.of(table);
    warn_of(err, status.misses, misses(table.path, status), listing);
    warn_of(err, status.unended_misses, unended_misses(table.path, status), listing);
  }
  for (const ReferenceTable &table : reference_tables) {
    const LineTally &partial = tables.of(table).partial_names;
    warn_of(err, partial,
            message::shown(table.path) + ": " + counted(partial, " reference line", " reference lines") +
                " matched only the start of a longer name",
            listing);
  }
  const std::string texts = texts_named(doubts.taking_texts);
  const bool one = doubts.taken_entries.count == 1;
  warn_of(err, doubts.taken_entries,
          counted(doubts.taken_entries, " line that begins", " lines that begin") + " with L or S " +
              (one ? "was" : "were") + " taken by " + (texts.empty() ? "other rules" : texts) +
              " and not renumbered as " + (one ? "an entry" : "entries"),
          listing);
  warn_of(err, doubts.near_misses,
          counted(doubts.near_misses, " line differs", " lines differ") +
              " from a rule's text only in white space and " +
              (doubts.near_misses.count == 1 ? "was" : "were") + " copied unchanged",
          listing);
}

} // namespace tarvello
