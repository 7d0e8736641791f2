#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarvello {

/// Listing lines of one kind that the report names: how many, and the first kShown.
struct LineTally {
  static constexpr std::size_t kShown = 10;

  std::size_t count = 0;
  std::array<std::int64_t, kShown> first{};

  void add(std::int64_t line) {
    if (count < kShown) first[count] = line;
    ++count;
  }
};

/// The label or the string numbers of a listing, as its rules read them: the result's lowest and
/// highest entry, the numbers with more than one entry, and the operand lines whose number has no
/// entry. Flat for the numbers users have, dense from 0: a number below `dense` is marked in a
/// table, any other in a map; past `kept` of those, or of the numbers of either tally, the check
/// stops counting.
class NumberCheck {
public:
  /// Numbers, each with its lines.
  using Numbers = std::vector<std::pair<std::int32_t, LineTally>>;

  explicit NumberCheck(std::size_t dense = std::size_t{1} << 19,
                       std::size_t kept = std::size_t{1} << 14);

  // Inlined for the usual line, the rest apart: a call for each cost W2 16% more instructions.
  /// An entry of the listing's `number`, `result` in the result, on line `line`.
  [[gnu::always_inline]] void entry(std::int32_t number, std::int32_t result, std::int64_t line) {
    if (const auto at = static_cast<std::size_t>(number); at < dense_) {
      Marks &marks = table_[at];
      if (marks.doubled != 0) return doubles[marks.doubled - 1].second.add(line);
      if (marks.first_entry == 0 && !marks.loose) return first(marks, result, line);
    }
    entry_slowly(number, result, line);
  }
  /// An operand line that names `number`.
  [[gnu::always_inline]] void operand(std::int32_t number, std::int64_t line) {
    const auto at = static_cast<std::size_t>(number); // a negative one is far past the table
    if (at >= dense_ || table_[at].first_entry == 0) operand_slowly(number, line);
  }
  bool has_entries() const { return lowest <= highest; }

  /// The result's lowest and highest entry, where has_entries().
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
  std::int32_t highest = std::numeric_limits<std::int32_t>::min();
  std::unordered_map<std::int32_t, LineTally> loose; ///< operand lines by a number with no entry
  Numbers doubles;                                   ///< entries by a number with more than one
  bool stopped = false;                              ///< whether a bound was reached

private:
  struct Marks {
    std::int64_t first_entry = 0;
    std::uint32_t doubled = 0; ///< where it stands in `doubles`, counted from 1
    bool loose = false;        ///< whether its operand lines are in `loose`
  };
  Marks *marked(std::int32_t number);
  /// The first entry of its number: only it can widen the range.
  void first(Marks &marks, std::int32_t result, std::int64_t line) {
    marks.first_entry = line;
    lowest = std::min(lowest, result);
    highest = std::max(highest, result);
  }
  [[gnu::noinline]] void entry_slowly(std::int32_t number, std::int32_t result, std::int64_t line);
  [[gnu::noinline]] void operand_slowly(std::int32_t number, std::int64_t line);

  /// Frees what calloc gave.
  struct Free {
    void operator()(void *memory) const { std::free(memory); }
  };

  std::size_t dense_, kept_;
  /// The numbers below dense_: zeroed by the system page by page as they are first marked, so
  /// a listing takes memory only for the numbers it has.
  std::unique_ptr<Marks[], Free> table_;
  std::unordered_map<std::int32_t, Marks> sparse_;
};

} // namespace tarvello
