#pragma once

#include "io/console_input.h"
#include "io/out_buffer.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tarvello {

/// The console: where answers come from and messages go.
struct Console {
  ConsoleInput &in;
  Sink &out;
  std::ostream &err;
  bool interactive; ///< a person answers at a terminal, and can answer again
  bool shows_typed_ahead =
      false; ///< standard output is that terminal: an answer typed ahead is shown
  bool prompts_on_err =
      false; ///< standard error is, and standard output not: the prompts show there too
};

enum class AnswerKind { number, not_a_number, empty_line, end_of_input };

struct Answer {
  AnswerKind kind;
  std::int32_t value;
  std::string text; ///< what was rejected, as far as it is shown
  std::string rest; ///< the rest of its line, dropped
};

/// Reads one answer, a word: a number in the signed 32-bit range, or else its
/// text, and the rest of its line is dropped. At a terminal (`interactive`), an
/// empty line is an empty_line, and a number takes the blank rest of its line.
Answer read_answer(ConsoleInput &in, bool interactive);

void print_banner(OutBuffer &screen);

/// Shows `prompt` and reads a number, asking again at a terminal. Throws Fatal otherwise.
std::int32_t ask_offset(const char *prompt, const Console &console, OutBuffer &screen);

/// Warns of text left on the last answer's line, as far as it has been read. Returns the warning,
/// or nothing.
std::string warn_of_left_over(const Console &console);

} // namespace tarvello
