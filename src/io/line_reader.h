#pragma once

#include "io/byte_scan.h"
#include "io/error.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace tarvello {

/// What a file is read as. Either is read until a read finds nothing more (a
/// short read is no end), and either saved as UTF-16 is refused. A listing may
/// be a pipe, and a UTF-8 mark is part of its first line, copied as it stands; a
/// table is a regular file, so the open never waits, and its mark is dropped.
enum class FileKind { listing, table };

/// The UTF-8 byte-order mark, which an editor may save at the start of a text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
/// Whether a text that begins with `start` is UTF-16, as its byte-order mark says, or, with none,
/// a zero byte beside another, as the first character of a text so saved gives.
constexpr bool is_utf16(std::string_view start) {
  return start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF" ||
         (start.size() > 1 && (start[0] == '\0') != (start[1] == '\0'));
}

using byte_scan::kBlock;

/// Moves up to `size` bytes from the front of `text` to `data`; returns how many.
inline std::size_t take(std::string_view &text, char *data, std::size_t size) {
  const std::size_t n = std::min(size, text.size());
  std::copy_n(text.data(), n, data);
  text.remove_prefix(n);
  return n;
}

/// The line breaks in `text`.
inline std::int64_t breaks_in(std::string_view text) {
  return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
}

/// The size of a line whose LF stands `lf` bytes after `begin`: a CR right before the LF is no part
/// of it.
constexpr std::size_t line_size(const char *begin, std::size_t lf) {
  return lf > 0 && begin[lf - 1] == '\r' ? lf - 1 : lf;
}

/// Reads a CR LF text file line by line through one large block, so a line
/// costs a vector search and no allocation. The block has room past its end,
/// so every line it gives is Padded.
class LineReader {
public:
  /// A reader with a block of its own, on the heap.
  LineReader();
  /// A reader through `block`, kBlockRoom bytes that outlive it, so a lookup's reader allocates
  /// nothing; a failed read names first the line of `asking`, the reader whose line it serves.
  explicit LineReader(char *block, const LineReader *asking = nullptr)
      : buffer_(block), asking_(asking) {}
  ~LineReader();
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;

  /// Returns why `path` cannot be read, UTF-16 text among the causes, or no failure.
  Cause open(const char *path, FileKind kind = FileKind::listing);
  /// The same for the listing, opened through `files`.
  Cause open(const char *path, platform::Files &files);
  /// "cannot read PATH: CAUSE", after the line it was read for, if any.
  std::string cannot_read(const Cause &cause) const;
  /// Reads `text`, which outlives the reader, as the file `name`: tests need no disk.
  Cause open_text(std::string_view text, const char *name, FileKind kind = FileKind::listing);

  /// The next line, valid until the next call; at the end, the rest, maybe empty. Throws Fatal
  /// for a line over kMaxLine characters and for a failed read.
  byte_scan::Padded read_line() {
    // The usual line lies whole in the block and is short enough: inline.
    const char *const begin = buffer_ + begin_;
    const void *const found = std::memchr(begin, '\n', std::min(end_ - begin_, kMaxLine + 1));
    if (found == nullptr) return read_line_slowly();
    const auto lf = static_cast<std::size_t>(static_cast<const char *>(found) - begin);
    begin_ += lf + 1;
    ++line_number_;
    return byte_scan::Padded::with_room_after({begin, line_size(begin, lf)});
  }

  /// What has been read but not yet taken as lines, valid until the next call.
  byte_scan::Padded pending() const {
    return byte_scan::Padded::with_room_after({buffer_ + begin_, end_ - begin_});
  }
  /// Takes the first `size` pending bytes, whole lines, as read, uncounted: a line
  /// number asked for later counts the file's line breaks from its start.
  void skip_bytes(std::size_t size) {
    begin_ += size;
    skipped_ = true;
  }
  /// Reads more after what is pending. False at the end or after a failed read.
  bool read_more();
  const Cause &failure() const { return error_; }

  bool at_end() const { return at_end_; }
  long line_number() const { return skipped_ ? breaks_before(offset_ + begin_) : line_number_; }
  const char *path() const { return path_; }
  platform::Look look(platform::Files &files) const { return files.look(fd_); }

private:
  /// read_line for a line that needs more of the file, ends it, or is too long.
  byte_scan::Padded read_line_slowly();
  void fill();
  /// Reads the byte-order mark that `kind` refuses or skips.
  Cause read_mark(FileKind kind);
  /// The line breaks in the file's first `size` bytes, read again from its start.
  long breaks_before(std::uint64_t size) const;

  std::unique_ptr<char[]> owned_; ///< the block, when the reader has its own
  char *buffer_;                  ///< left uninitialised: a lookup opens a reader each time
  int fd_ = -1;
  bool in_memory_ = false;
  std::string_view text_;  ///< what is left to read, when it is in memory
  std::string_view whole_; ///< and all of it
  const char *path_ = "";
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool exhausted_ = false;
  bool at_end_ = false;
  Cause error_;
  long line_number_ = 0;     ///< lines taken, while none is skipped
  bool skipped_ = false;     ///< lines were skipped, and not counted
  std::uint64_t offset_ = 0; ///< where in the file the block begins
  const LineReader *asking_ = nullptr;
};

} // namespace tarvello
