/*
 * Builds the words of a failure's cause and the single lines the tool writes on stderr.
 * Cause::text gives the tool's own wording for its own causes and the platform's description
 * otherwise. Every message helper names paths through shown. Every written line passes through
 * line(), which puts kTool first and filters the text with printable. decode is the one UTF-8
 * reader here, used both to validate text and to find the characters printable replaces.
 */
#include "io/error.h"

#include "io/numbers.h"
#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

namespace tarvello {

// An own cause always wins; err_ reaches the platform only when own_ is none.
std::string Cause::text() const {
  switch (own_) {
  case Own::not_regular: return "not a regular file";
  case Own::symbolic_link: return "a symbolic link";
  case Own::read_only: return "a read-only file";
  case Own::others_file: return "another user's file";
  case Own::mount_point: return "a file mounted there; mount its folder instead";
  case Own::utf16: return "UTF-16 text; save it as plain (ANSI or UTF-8) text";
  case Own::widened: return "the file system gives the new file to more users than the old one";
  case Own::none: break;
  }
  return platform::describe_error(err_);
}

bool Cause::lies_with_the_system() const {
  return own_ == Own::none && platform::lies_with_the_system(err_);
}
// Own causes never count as missing, and neither does a zero error code.
bool Cause::missing() const { return own_ == Own::none && err_ != 0 && platform::is_missing(err_); }

namespace message {

namespace {
/// A code point and its length in UTF-8; 0 where the bytes are no valid UTF-8.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};
} // namespace

static CodePoint decode(std::string_view text, std::size_t at);

bool is_utf8(std::string_view text) {
  // length starts at 1 only so the loop can begin; decode then sets it, and a 0 stops the scan.
  // Empty text counts as valid.
  for (std::size_t at = 0, length = 1; at < text.size(); at += length)
    if ((length = decode(text, at).length) == 0) return false;
  return true;
}

static CodePoint decode(std::string_view text, std::size_t at) {
  // Continuation bytes are read only after the length check below, so byte(i) never reads past the
  // text.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned lead = byte(0);
  // The lead byte tells the length; 0x80 to 0xC1 and past 0xF4 begin no valid character.
  std::size_t length = 0;
  if (lead < 0x80)
    length = 1;
  else if (lead >= 0xC2 && lead < 0xF5)
    length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 0 || at + length > text.size()) return {};
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
  // "é" (C3 A9), C3 & 1F gives 3, and (3 << 6) | 0x29 gives 0xE9.
  char32_t value = length == 1 ? lead : lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Indexed by length. E0 80 80 decodes to 0, which is below 0x800, so it is refused as an
  // overlong form. Surrogates and anything past U+10FFFF are refused too.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000}; // shorter forms are not UTF-8
  const bool valid =
      value >= kLeast[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
  return {value, valid ? length : 0};
}

/// Whether `c` draws nothing or moves text: C0, DEL and C1, the line and paragraph separators,
/// and every format character (Cf) but the joiners U+200C and U+200D, parts of words in several
/// scripts.
static bool steers(char32_t c) {
  // Each pair is an inclusive range, checked by a linear scan.
  static constexpr char32_t kRanges[][2] = {
      {0x00, 0x1F},       {0x7F, 0x9F},       {0xAD, 0xAD},       {0x600, 0x605},
      {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},
      {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200B},   {0x200E, 0x200F},
      {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
      {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}};
  return std::any_of(std::begin(kRanges), std::end(kRanges),
                     [c](const auto &range) { return c >= range[0] && c <= range[1]; });
}

/// "tarvello: PREFIX TEXT" and its line break, always one line.
static std::string line(std::string_view prefix, std::string_view text) {
  // Only the text is filtered, so a line break inside it becomes '?' and the message stays on one
  // line.
  return std::string(kTool) + std::string(prefix) + printable(text) + "\n";
}

static void print(std::ostream &err, std::string_view prefix, std::string_view text) {
  err << line(prefix, text) << std::flush; // a text-mode stream on Windows ends it with CR LF
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  // Each byte that is not valid UTF-8 becomes its own '?' and the scan moves on by one byte. A
  // valid steering character becomes a single '?', whatever its length; U+2028, three bytes, gives
  // one.
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = decode(text, at);
    if (c.length == 0 || steers(c.value))
      shown += '?';
    else
      shown.append(text.substr(at, c.length));
    at += c.length == 0 ? 1 : c.length;
  }
  return shown;
}

std::string shown(std::string_view path) { return platform::native_path(path); }

std::string position(std::string_view path, std::int64_t line) {
  return shown(path) + ":" + std::to_string(line);
}

std::string at_line(std::string_view path, std::int64_t line, std::string_view what) {
  return position(path, line) + ": " + std::string(what);
}

std::string cannot(std::string_view verb, std::string_view name, const Cause &cause) {
  return "cannot " + std::string(verb) + " " + shown(name) + ": " + cause.text();
}

std::string same_file(std::string_view output, std::string_view input) {
  return shown(output) + " is the same file as " + shown(input);
}

std::string range() { return std::to_string(kLeastNumber) + " to " + std::to_string(kMostNumber); }

std::string line_too_long(std::string_view path, std::int64_t line) {
  return at_line(path, line, "line longer than " + std::to_string(kMaxLine) + " characters");
}

std::string in_folder() {
  std::error_code unknown;
  // The error_code overload gives an empty path instead of throwing, so the result is then "".
  const std::string folder = std::filesystem::current_path(unknown).u8string();
  return folder.empty() ? "" : " in " + folder;
}

std::string give() { return platform::window_closes_with_the_tool() ? "drop" : "give"; }

bool one_more_extension(std::string_view name, std::string_view base) {
  // For "ai.obj.txt" and "ai.obj": 10 > 7, the prefix matches, byte 6 is '.', and no '.' follows.
  // "ai.obj.txt.bak" and "ai.obj." both fail.
  return name.size() > base.size() + 1 && name.substr(0, base.size()) == base &&
         name[base.size()] == '.' && name.find('.', base.size() + 1) == std::string_view::npos;
}

/// Whether two names differ in the case of their letters alone.
static bool differ_in_case(std::string_view a, std::string_view b) {
  const auto lower = [](unsigned char c) { return std::tolower(c); };
  // The four-iterator equal also requires equal lengths. tolower works byte by byte, so only
  // single-byte letters compare without case.
  return a != b && std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string extension_hint(std::string_view path, std::string_view before, std::string_view after) {
  namespace fs = std::filesystem;
  const fs::path missing(path);
  const std::string name = missing.filename().u8string();
  std::error_code failed;
  std::string other; // the first in name order, so the hint is the same on every run
  // A failure to open or to advance the folder ends the loop and keeps whatever was found so far.
  // A bare name is searched in ".".
  for (fs::directory_iterator
           it(missing.parent_path().empty() ? "." : missing.parent_path(), failed),
       end;
       !failed && it != end; it.increment(failed)) {
    const std::string seen = it->path().filename().u8string(); // any name converts to UTF-8
    // Of all the matches, the smallest name by byte order is kept.
    if ((one_more_extension(seen, name) || differ_in_case(seen, name)) &&
        (other.empty() || seen < other))
      other = seen;
  }
  if (other.empty()) return "";
  const std::string there = (missing.parent_path() / other).generic_string();
  // The article depends only on the first letter of the other name.
  const bool vowel = std::string_view("aeiouAEIOU").find(other.front()) != std::string_view::npos;
  return std::string(before) + "there is " + (vowel ? "an " : "a ") + shown(there) +
         (differ_in_case(other, name) ? ": its name differs in case"
                                      : ": Windows may hide its last extension") +
         std::string(after);
}

std::string error_line(std::string_view text) { return line("", text); }
// Errors have no prefix after kTool; warnings add "warning: ".
void print_error(std::ostream &err, std::string_view text) { print(err, "", text); }
void print_warning(std::ostream &err, std::string_view text) { print(err, "warning: ", text); }

} // namespace message

} // namespace tarvello
