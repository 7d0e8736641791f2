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
  /// A person answers at a terminal and can answer again; piped answers cannot.
  bool interactive;
  /// Standard output is a terminal too, where an answer typed ahead is shown after its prompt.
  bool shows_typed_ahead = false;
  /// Standard output is not that terminal but standard error is: the prompts, and the answers typed
  /// ahead, show there too, so that a person whose output goes to a file can answer.
  bool prompts_on_err = false;
};

enum class AnswerKind { number, not_a_number, empty_line, end_of_input };

struct Answer {
  AnswerKind kind;
  std::int32_t value;
  std::string text; ///< what was rejected, as far as it is shown
};

/// Reads one answer, a word: white space, one optional sign, then digits up to
/// white space or the end; what follows stays for the next answer. A word that
/// is no such number in the signed 32-bit range is the answer's text, and the
/// rest of its line is dropped. At a terminal (`interactive`), an empty line
/// is an empty_line, and a number takes the blank rest of its line.
Answer read_answer(ConsoleInput &in, bool interactive);

/// Prints the banner.
void print_banner(OutBuffer &screen);

/// Shows `prompt` and reads a number. A rejected answer is reported and asked
/// again at a terminal, and is an error otherwise. Throws Fatal when the input ends.
std::int32_t ask_offset(const char *prompt, const Console &console, OutBuffer &screen);

/// Warns of text on the line of the last answer that no answer took, as far
/// as it has been read; never waits for more.
void warn_of_left_over(const Console &console);

} // namespace tarvello
