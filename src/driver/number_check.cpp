#include "driver/number_check.h"

#include <new>

namespace tarvello {

NumberCheck::NumberCheck(std::size_t dense, std::size_t kept)
    : dense_(dense), kept_(kept), table_(static_cast<Marks *>(std::calloc(dense, sizeof(Marks)))) {
  if (!table_) throw std::bad_alloc();
}

NumberCheck::Marks *NumberCheck::marked(std::int32_t number) {
  if (const auto at = static_cast<std::size_t>(number); at < dense_) return &table_[at];
  if (sparse_.size() < kept_ || sparse_.count(number) > 0) return &sparse_[number];
  stopped = true;
  return nullptr;
}

} // namespace tarvello
