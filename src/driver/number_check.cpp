/*
 * Holds the slow paths of NumberCheck, for any number the inline entry and operand calls do not
 * settle themselves. Both find a number's marks through marked: the calloc'd table below dense_,
 * else the sparse map, until kept_ numbers are held there, when stopped is set.
 */
#include "driver/number_check.h"

#include <new>

namespace tarvello {

NumberCheck::NumberCheck(std::size_t dense, std::size_t kept)
    : dense_(dense), kept_(kept), table_(static_cast<Marks *>(std::calloc(dense, sizeof(Marks)))) {
  if (!table_) throw std::bad_alloc();
}

NumberCheck::Marks *NumberCheck::marked(std::int32_t number) {
  if (const auto at = static_cast<std::size_t>(number); at < dense_) return &table_[at];
  // A number already in the map is still found past the bound; a new one is added only below it.
  if (sparse_.size() < kept_ || sparse_.count(number) > 0) return &sparse_[number];
  stopped = true;
  return nullptr;
}

void NumberCheck::entry_slowly(std::int32_t number, std::int32_t result, std::int64_t line) {
  Marks *marks = marked(number);
  if (marks == nullptr) { // past the bound, the range is still told
    lowest = std::min(lowest, result);
    highest = std::max(highest, result);
    return;
  }
  if (marks->first_entry == 0) {
    first(*marks, result, line);
    // Operand lines met before the number's first entry are dropped, since the number now has an
    // entry.
    if (marks->loose) loose.erase(number);
    return;
  }
  if (marks->doubled == 0) {
    if (doubles.size() >= kept_) return void(stopped = true);
    doubles.emplace_back(number, LineTally{});
    doubles.back().second.add(marks->first_entry);
    // Counted from 1 so 0 means none: the first double gets 1 and sits at doubles[0].
    marks->doubled = static_cast<std::uint32_t>(doubles.size());
  }
  doubles[marks->doubled - 1].second.add(line);
}

void NumberCheck::operand_slowly(std::int32_t number, std::int64_t line) {
  Marks *marks = marked(number);
  // Operand lines of a number that has an entry are never kept.
  if (marks == nullptr || marks->first_entry != 0) return;
  if (!marks->loose && loose.size() >= kept_) return void(stopped = true);
  marks->loose = true;
  loose[number].add(line);
}

} // namespace tarvello
