#include "io/line_reader.h"

namespace tarvello {

/// The block is zeroed once, so the bytes a scan reads past a line are never unset.
LineReader::LineReader() : owned_(new char[byte_scan::kBlockRoom]()), buffer_(owned_.get()) {}

LineReader::~LineReader() {
  if (fd_ >= 0) platform::close_descriptor(fd_); // only read from: nothing can be lost
}

Cause LineReader::open(const char *path, FileKind kind) {
  path_ = path;
  if (const int err = platform::open_for_reading(path, kind == FileKind::table, fd_); err != 0)
    return Cause::system(err);
  return read_mark(kind);
}

Cause LineReader::open(const char *path, platform::Files &files) {
  path_ = path;
  if (const int err = files.open_for_reading(path, fd_); err != 0) return Cause::system(err);
  return read_mark(FileKind::listing);
}

Cause LineReader::open_text(std::string_view text, const char *name, FileKind kind) {
  path_ = name;
  text_ = text;
  whole_ = text;
  in_memory_ = true;
  return read_mark(kind);
}

Cause LineReader::read_mark(FileKind kind) { // the first block, so a directory fails here too
  while (pending().size() < kUtf8Mark.size() && read_more()) {}
  const std::string_view start = pending().text().substr(0, kUtf8Mark.size());
  if (is_utf16(start)) return Cause::own(Cause::Own::utf16);
  if (kind == FileKind::table && start == kUtf8Mark) skip_bytes(kUtf8Mark.size());
  return error_;
}

std::string LineReader::cannot_read(const Cause &cause) const {
  const std::string text = message::cannot("read", path_, cause);
  return asking_ == nullptr ? text
                            : message::at_line(asking_->path(), asking_->line_number(), text);
}

byte_scan::Padded LineReader::read_line_slowly() {
  while (!exhausted_ && pending().size() <= kMaxLine + 1 &&
         pending().text().find('\n') == std::string_view::npos)
    fill();
  const byte_scan::Padded rest = pending();
  const std::size_t lf = rest.text().find('\n');
  at_end_ = lf == std::string_view::npos; // the last line, or one too long
  if (at_end_ && error_.failed()) throw Fatal(cannot_read(error_));
  const byte_scan::Padded line = at_end_ ? rest : rest.substr(0, line_size(rest.data(), lf));
  if (line.size() > kMaxLine) throw Fatal(message::line_too_long(path_, line_number() + 1));
  begin_ = at_end_ ? end_ : begin_ + lf + 1;
  ++line_number_;
  return line;
}

long LineReader::breaks_before(std::uint64_t size) const {
  if (in_memory_) return static_cast<long>(breaks_in(whole_.substr(0, size)));
  LineReader file;
  long breaks = 0;
  if (!file.open(path_, FileKind::table).failed())
    do { // from where the pending bytes begin in the file: past a mark it skipped
      const std::uint64_t at = file.offset_ + file.begin_;
      breaks += static_cast<long>(breaks_in(file.pending().substr(0, size > at ? size - at : 0)));
      file.begin_ = file.end_;
    } while (file.offset_ + file.end_ < size && file.read_more());
  return breaks;
}

bool LineReader::read_more() {
  if (exhausted_) return false;
  fill();
  return true;
}

void LineReader::fill() {
  offset_ += begin_;
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  long got = 0; // nothing more past the end, nor for a reader of no file
  if (!exhausted_ && in_memory_)
    got = static_cast<long>(take(text_, buffer_ + end_, kBlock - end_));
  else if (!exhausted_ && fd_ >= 0)
    got = platform::read_some(fd_, buffer_ + end_, kBlock - end_);
  if (got < 0) error_ = Cause::system(static_cast<int>(-got));
  end_ += got > 0 ? static_cast<std::size_t>(got) : 0;
  exhausted_ = got <= 0;
}

} // namespace tarvello
