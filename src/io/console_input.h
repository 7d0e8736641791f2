#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tarvello {

/// Where the answers come from, byte by byte, so what one answer leaves stays for the next.
class ConsoleInput {
public:
  /// Standard input, or another descriptor, read through the platform.
  explicit ConsoleInput(int fd) : fd_(fd) {}
  /// Answers held in memory, for tests and the fuzzer.
  explicit ConsoleInput(std::string_view text) : text_(text) {}

  /// The next byte, or -1 at the end of the input. Throws Fatal when a read fails.
  int peek();
  int get();
  /// What has been read and not yet taken: never waits for more.
  std::string_view buffered() const { return {buffer_.data() + begin_, end_ - begin_}; }

private:
  /// Reads more bytes; 0 at the end. Throws Fatal when the read fails.
  std::size_t read_more(char *data, std::size_t size);

  int fd_ = -1;
  std::string_view text_;
  std::array<char, 512> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool started_ = false; ///< whether the first bytes have arrived
};

} // namespace tarvello
