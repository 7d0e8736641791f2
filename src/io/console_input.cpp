#include "io/console_input.h"

#include "io/error.h"
#include "io/line_reader.h"
#include "platform/platform.h"

namespace tarvello {

int ConsoleInput::peek() {
  while (begin_ == end_ && !ended_) { // a mark alone leaves nothing yet
    begin_ = 0;
    end_ = read_more(buffer_.data(), buffer_.size());
    ended_ = end_ == 0; // once ended, a terminal's later input is not waited for
    const std::string_view start(buffer_.data(),
                                 started_ ? 0 : end_); // as an editor saves an answers file
    if (is_utf16(start))
      throw Fatal(std::string(platform::help_words().streams[0]) + " is " +
                  Cause::own(Cause::Own::utf16).text());
    begin_ = start.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0;
    started_ = true;
  }
  return begin_ < end_ ? static_cast<unsigned char>(buffer_[begin_]) : -1;
}

int ConsoleInput::get() {
  const int c = peek();
  begin_ += c >= 0 ? 1 : 0;
  return c;
}

std::size_t ConsoleInput::read_more(char *data, std::size_t size) {
  if (fd_ < 0) return take(text_, data, size);
  const long got = platform::read_some(fd_, data, size);
  if (got < 0)
    throw Fatal(message::cannot("read", platform::help_words().streams[0],
                                Cause::system(static_cast<int>(-got))));
  return static_cast<std::size_t>(got);
}

} // namespace tarvello
