#pragma once

#include "driver/number_check.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

class TableStatuses;
enum class Rule;

/// A table's misses by the key each looked for, for the first kKept keys; the
/// lines of later keys are only counted, so its size is bounded.
class KeyTally {
public:
  static constexpr std::size_t kKept = 1000;
  using Key = std::pair<std::string, LineTally>;

  void add(std::string_view key, std::int64_t line) {
    if (const auto found = keys_.find(key); found != keys_.end()) return found->second.add(line);
    if (keys_.size() < kKept) return keys_[std::string(key)].add(line);
    ++unkept_;
  }
  std::vector<Key> keys() const { return {keys_.begin(), keys_.end()}; }
  /// The lines whose key was not kept.
  std::size_t unkept() const { return unkept_; }

private:
  std::map<std::string, LineTally, std::less<>> keys_;
  std::size_t unkept_ = 0;
};

/// Lines the rules handled as they stand that the user may not have meant: a
/// first line that a rule would change, entries an earlier rule took, near misses,
/// letters renumbered with no number; and text ignored after the answers.
struct RuleDoubts {
  std::optional<Rule>
      first_line; ///< the rule that the first line, copied as it stands, would have had
  LineTally taken_entries;
  unsigned taking_texts = 0; ///< one bit for each of rule_texts that took an entry
  LineTally near_misses;
  LineTally no_numbers;  ///< lines whose L or S, renumbered, had no number after it
  std::string left_over; ///< what was ignored after the answers, said again at the end
  NumberCheck labels, strings;

  /// Notes the line numbered `line`, which begins with L or S, taken by the text `text` of
  /// rule_texts.
  void note_taken_entry(std::size_t text, std::int64_t line) {
    taking_texts |= 1U << text;
    taken_entries.add(line);
  }
};

/// After a run that reached the end of `listing`, a warning on `err` for each
/// kind of line the run could not fix or may have got wrong, with its count and first positions.
void report_end(const TableStatuses &tables, const RuleDoubts &doubts, const char *listing,
                std::ostream &err);
/// Which entries the result holds and where a listing to follow starts, said last, once the result
/// is in place, so that the next listing's numbers meet none of these.
std::string result_held(const RuleDoubts &doubts);

} // namespace tarvello
