#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvello {

class TableStatuses;
enum class Rule;

/// Listing lines of one kind that the report names: how many, and the first
/// kShown of their numbers. Its size is fixed, however long the listing.
struct LineTally {
  static constexpr std::size_t kShown = 10;

  std::int64_t count = 0;
  std::array<std::int64_t, kShown> first{};

  void add(std::int64_t line) {
    if (count < static_cast<std::int64_t>(kShown)) first[static_cast<std::size_t>(count)] = line;
    ++count;
  }
  /// How many of `first` hold a line number.
  std::size_t shown() const {
    return count < static_cast<std::int64_t>(kShown) ? static_cast<std::size_t>(count) : kShown;
  }
};

/// Listing lines grouped by the key each looked for, a table's misses: each
/// key with its tally, for the first kKept keys; the lines of later keys are
/// only counted. Its size is bounded, however long the listing.
class KeyTally {
public:
  static constexpr std::size_t kKept = 1000;
  struct Key {
    std::string text;
    LineTally lines;
  };

  void add(std::string_view key, std::int64_t line);
  /// The keys, most lines first, and among equals the first met first.
  std::vector<Key> by_count() const;
  /// The lines whose key was not kept.
  std::int64_t unkept() const { return unkept_; }

private:
  std::vector<Key> keys_;
  std::unordered_map<std::string, std::size_t> places_;
  std::string probe_; ///< the key looked up, kept so that a lookup allocates nothing
  std::int64_t unkept_ = 0;
};

/// Lines the rules handled as they stand but that may not be what the user
/// meant: a first line that a rule would have changed, entries that an earlier
/// rule took, and lines copied unchanged that hold a rule's text with other
/// white space.
struct RuleDoubts {
  std::optional<Rule> first_line; ///< the rule that the first line, copied as it stands, would have had
  LineTally taken_entries;
  unsigned taking_texts = 0; ///< one bit for each of rule_texts that took an entry
  LineTally near_misses;

  /// Notes the line numbered `line`, which begins with L or S, taken by the text `text` of rule_texts.
  void note_taken_entry(std::size_t text, std::int64_t line) {
    taking_texts |= 1U << text;
    taken_entries.add(line);
  }
};

/// After a run that reached the end of `listing`, the report on `err`: a
/// warning for each kind of line the run could not fix or may have got wrong
/// (the first line, each table's misses and their keys, matches that run on
/// into a longer name, entries taken by earlier rules, near misses), with its
/// count and first positions.
void report_end(const TableStatuses &tables, const RuleDoubts &doubts, const char *listing,
                std::ostream &err);

} // namespace tarvello
