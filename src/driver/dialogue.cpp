#include "driver/dialogue.h"

#include "io/byte_scan.h"
#include "io/error.h"
#include "io/line_reader.h"
#include "io/numbers.h"
#include "platform/platform.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace tarvello {

/// A rejected answer is shown up to this many characters.
constexpr std::size_t kAnswerShown = 40;

static bool next_is(ConsoleInput &in, bool (*test)(char)) {
  const int c = in.peek();
  return c >= 0 && test(static_cast<char>(c));
}

static bool not_space(char c) { return !is_space(c); }

/// White space within a line.
static bool is_blank(char c) { return c != '\n' && is_space(c); }
constexpr std::string_view kBlanks = " \t\v\f\r";
/// What may stand between two numbers typed as one word.
constexpr std::string_view kSeparators = ",;:/|";
static bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

/// The answer in double quotes, cut at kAnswerShown bytes but never inside a character.
static std::string quoted(std::string_view text) {
  std::size_t cut = std::min(text.size(), kAnswerShown);
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    ++cut; // the rest of a UTF-8 character
  return "\"" + message::printable(text.substr(0, cut)) + (cut < text.size() ? "...\"" : "\"");
}

/// The number that `word` is, whole and in range; digits that run into other text, as in "1O0" or
/// "0x10", are no number at all. Every answer is read so, and every hint checked so: a hint never
/// suggests what would be refused.
static std::optional<std::int32_t> number_in(std::string_view word) {
  const std::string padded =
      std::string(word) +
      std::string(byte_scan::kWidth, '\0'); // bytes a number's reading may look at
  const NumberRead number = read_number(
      byte_scan::Padded::with_room_after(std::string_view(padded).substr(0, word.size())));
  return !word.empty() && number.end == word.size() ? number.value : std::nullopt;
}

/// For digits that run into other text, as in "12abc", "1O0" or "5.5", what a number is; no number
/// is named, as none can be told from such an answer.
static std::string digits_hint(std::string_view word) {
  constexpr std::string_view kDigits = "0123456789";
  const std::size_t digit = word.find_first_not_of("+-");
  const std::size_t other = word.find_first_not_of(kDigits, digit);
  return digit <= 1 && other != std::string_view::npos && other > digit
             ? "; type digits only, as in 100 or -5"
             : "";
}

/// For an answer that holds whole numbers in another form, the form to type:
/// "L100" or "S50" as the number alone, "100,50", "100, 50" or "100 ;50" as "100 50".
static std::string answer_hint(std::string_view word, std::string_view rest) {
  std::string line = std::string(word) + std::string(rest);
  line.erase(line.find_last_not_of(kBlanks) + 1);
  std::string joined; // without the blanks beside a separator
  for (std::size_t at = 0; at < line.size(); ++at) {
    const std::size_t next = line.find_first_not_of(kBlanks, at);
    if (is_blank(line[at]) && ((!joined.empty() && is_separator(joined.back())) ||
                               (next != std::string::npos && is_separator(line[next]))))
      continue;
    joined += line[at];
  }
  if (joined.find_first_of(kBlanks) == std::string::npos) word = joined;
  if (word.size() > 1 && std::string_view("LlSs").find(word[0]) != std::string_view::npos &&
      number_in(word.substr(1)))
    return "; type the number alone: " + std::string(word.substr(1));
  std::string numbers;
  for (std::size_t at = 0; at <= word.size();) {
    const std::size_t apart = std::min(word.find_first_of(kSeparators, at), word.size());
    if (!number_in(word.substr(at, apart - at))) return digits_hint(word);
    numbers += (at == 0 ? "" : " ") + std::string(word.substr(at, apart - at));
    at = apart + 1;
  }
  return numbers.find(' ') == std::string::npos
             ? ""
             : "; type the numbers apart, with a blank between them: " + numbers;
}

/// What an answer typed ahead will take, and its Enter, as the terminal would have shown them.
static std::string typed_ahead(std::string_view buffered) {
  const std::size_t word = buffered.find_first_not_of(kBlanks);
  if (word == std::string_view::npos) return {};
  const std::size_t end = std::min(buffered.find_first_of(" \t\n\v\f\r", word), buffered.size());
  return std::string(buffered.substr(word, end - word)) + "\n";
}

Answer read_answer(ConsoleInput &in, bool interactive) {
  while (next_is(in, interactive ? is_blank : is_space)) in.get();
  if (in.peek() < 0) return {AnswerKind::end_of_input, 0, {}, {}};
  if (in.peek() == '\n') { // only at a terminal: an Enter on its own
    in.get();
    return {AnswerKind::empty_line, 0, {}, {}};
  }
  std::string word; // a line's length and one more byte: no longer word is a number
  while (next_is(in, not_space)) {
    const char c = static_cast<char>(in.get());
    if (word.size() <= kMaxLine) word += c;
  }
  if (const auto number = word.size() <= kMaxLine ? number_in(word) : std::nullopt) {
    while (interactive && next_is(in, is_blank)) in.get();
    if (interactive && in.peek() == '\n') in.get();
    return {AnswerKind::number, *number, {}, {}};
  }
  std::string rest;
  for (int c = in.get(); c >= 0 && c != '\n'; c = in.get())
    if (rest.size() <= kMaxLine) rest += static_cast<char>(c);
  return {AnswerKind::not_a_number, 0, std::move(word), std::move(rest)};
}

void print_banner(OutBuffer &screen) {
  screen.put("Tarvello v" TARVELLO_VERSION "\n");
  screen.put("Renumbers labels and strings and fixes references, from ai.obj to ai_fixed.obj\n");
  screen.put("\n");
}

std::int32_t ask_offset(const char *prompt, const Console &console, OutBuffer &screen) {
  for (;;) {
    const std::string echo = typed_ahead(console.in.buffered());
    screen.put(prompt);
    screen.put(console.shows_typed_ahead ? echo : "");
    screen.flush(); // the prompt must show while the tool waits
    if (console.prompts_on_err) console.err << prompt << echo << std::flush;
    const Answer answer = read_answer(console.in, console.interactive);
    if (answer.kind == AnswerKind::number) return answer.value;
    if (answer.kind == AnswerKind::end_of_input)
      throw Fatal(std::string(platform::help_words().input_ended));
    if (answer.kind == AnswerKind::empty_line)
      continue; // the question again, as a shell asks again after an empty Enter
    const std::string complaint = quoted(answer.text) + " is not a whole number from " +
                                  message::range() + answer_hint(answer.text, answer.rest);
    if (!console.interactive) throw Fatal(complaint); // no one is there to answer again
    message::print_error(console.err, complaint);
  }
}

std::string warn_of_left_over(const Console &console) {
  const std::string_view rest = console.in.buffered();
  const std::string_view line = rest.substr(0, rest.find('\n'));
  const std::size_t from = line.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return "";
  const std::size_t to = line.find_last_not_of(kBlanks);
  std::string text = "ignored after the answers: " + quoted(line.substr(from, to + 1 - from));
  message::print_warning(console.err, text);
  return text;
}

} // namespace tarvello
