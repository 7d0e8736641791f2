#pragma once

#include "io/byte_scan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tarvello {

/// The progress message "line N done \n", kept as text and counted up in
/// place, so a pass of the main loop costs no number formatting.
class ProgressLine {
public:
  ProgressLine() : begin_(kDigitsEnd - 1 - kHead.size()) {
    std::copy(kHead.begin(), kHead.end(), text_.begin() + static_cast<std::ptrdiff_t>(begin_));
    text_[kDigitsEnd - 1] = '0';
    std::copy(kTail.begin(), kTail.end(), text_.begin() + kDigitsEnd);
  }
  /// Counts one more pass.
  void next() {
    std::size_t i = kDigitsEnd - 1;
    while (text_[i] == '9') text_[i--] = '0';
    if (text_[i] == ' ') { // every digit was a 9: the number grows by one digit
      text_[i] = '1';
      --begin_;
      std::copy(kHead.begin(), kHead.end(), text_.begin() + static_cast<std::ptrdiff_t>(begin_));
    } else {
      ++text_[i];
    }
  }
  byte_scan::Padded text() const {
    return byte_scan::Padded::with_room_after(
        {text_.data() + begin_, kDigitsEnd + kTail.size() - begin_});
  }

private:
  static constexpr std::string_view kHead = "line ";
  static constexpr std::string_view kTail = " done \n";
  static constexpr std::size_t kDigitsEnd = 32; // room for any 64-bit count and the head
  std::size_t begin_;                           // where kHead starts
  std::array<char, kDigitsEnd + kTail.size() + byte_scan::kWidth> text_{};
};

} // namespace tarvello
