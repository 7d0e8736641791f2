#pragma once

// Many bytes tested at once, by the vector extension of GCC and Clang: the rule
// choice, the key search and the search for line breaks. Every text scanned is
// Padded, so a scan loads whole vectors and disregards what lies past the text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvello::byte_scan {

constexpr std::size_t kWidth = 16;

/// The size of every block the tool reads or writes through.
constexpr std::size_t kBlock = std::size_t{64} * 1024;
/// The room a block of lines takes: a scan of a line may read kWidth bytes past its end.
constexpr std::size_t kBlockRoom = kBlock + kWidth;

/// A text after which kWidth more bytes may be read, as after every line a LineReader
/// gives. Only code that has made that room makes one; each part of one is one too.
class Padded {
public:
  static constexpr Padded with_room_after(std::string_view text) { return Padded(text); }

  constexpr const char *data() const { return text_.data(); }
  constexpr std::size_t size() const { return text_.size(); }
  constexpr bool empty() const { return text_.empty(); }
  constexpr char front() const { return text_.front(); }
  constexpr char operator[](std::size_t i) const { return text_[i]; }
  constexpr Padded substr(std::size_t from, std::size_t count = std::string_view::npos) const {
    return Padded(text_.substr(from, count));
  }
  constexpr operator std::string_view() const {
    return text_;
  } // NOLINT: a Padded is a text to every reader
  constexpr std::string_view text() const { return text_; }

private:
  constexpr explicit Padded(std::string_view text) : text_(text) {}
  std::string_view text_;
};

using Bytes = unsigned char __attribute__((vector_size(kWidth)));

inline Bytes load(const char *at) {
  Bytes bytes;
  std::memcpy(&bytes, at, kWidth);
  return bytes;
}

constexpr Bytes repeat(char c) { return Bytes{} + static_cast<unsigned char>(c); }

} // namespace tarvello::byte_scan

// mask(): bit i set for each byte i set in a comparison; the build picks the file for the
// processor.
#include TARVELLO_BYTE_MASK

namespace tarvello::byte_scan {

/// Calls `visit` with the place of each byte set in `comparison`, in order, until it returns true.
/// Always inlined: a call for each block of a line would cost more than the scan.
template <typename Visit>
[[gnu::always_inline]] inline bool find_set(Bytes comparison, Visit visit) {
  for (std::uint32_t bits = mask(comparison); bits != 0; bits &= bits - 1)
    if (visit(static_cast<std::size_t>(__builtin_ctz(bits)))) return true;
  return false;
}

/// Whether the `size` bytes at `a` and `b` are equal: a few overlapping words and no call.
inline bool same(const char *a, const char *b, std::size_t size) {
  const auto word = [](const char *at, auto kind) {
    decltype(kind) w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  if (size < 4)
    return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
  if (size < 8) {
    return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
           word(a + size - 4, std::uint32_t{}) == word(b + size - 4, std::uint32_t{});
  }
  for (std::size_t i = 0; i + 8 < size; i += 8)
    if (word(a + i, std::uint64_t{}) != word(b + i, std::uint64_t{})) return false;
  return word(a + size - 8, std::uint64_t{}) == word(b + size - 8, std::uint64_t{});
}

/// The place of the first `c` in `text` at `from` or later, or npos.
inline std::size_t find(Padded text, char c, std::size_t from = 0) {
  for (std::size_t at = from; at < text.size(); at += kWidth)
    if (const std::uint32_t bits = mask(load(text.data() + at) == repeat(c)); bits != 0) {
      const std::size_t found = at + static_cast<std::size_t>(__builtin_ctz(bits));
      return found < text.size() ? found : std::string_view::npos;
    }
  return std::string_view::npos;
}

} // namespace tarvello::byte_scan
