#include "driver/rules.h"

#include "io/byte_scan.h"
#include "io/error.h"
#include "io/numbers.h"

#include <algorithm>

namespace tarvello {

/// Apart, so that the usual line saves no registers for it: a letter with no number after it (a
/// word, as in "Loop start"), shifted from 0 and noted, or a number out of range itself or whose
/// sum with the offset is.
[[gnu::noinline, gnu::cold]] static std::int32_t shifted_unusually(RunState &st, NumberRead read,
                                                                   std::int32_t offset) {
  if (const auto sum = read.value ? add_offset(*read.value, offset) : std::nullopt) {
    st.doubts.no_numbers.add(st.in.line_number());
    return *sum;
  }
  throw Fatal(message::at_line(st.in.path(), st.in.line_number(),
                               read.value
                                   ? std::to_string(*read.value) + " plus the offset " +
                                         std::to_string(offset) + " is outside " + message::range()
                                   : "number outside the range " + message::range()));
}

/// Always inlined, and the number reader in it: left to the compiler, one or the other was called
/// on every renumbered line, which cost W2 2 to 4% of its instructions.
[[gnu::always_inline]] inline static std::int32_t shifted(RunState &st, byte_scan::Padded entry,
                                                          std::int32_t offset) {
  const NumberRead read = read_number(entry);
  const auto sum = read.value ? add_offset(*read.value, offset) : std::nullopt;
  if (!sum || read.end == 0) return shifted_unusually(st, read, offset);
  return *sum;
}

/// An operand line with no such letter past its first character has no
/// operand to shift, and is kept whole rather than cut down to a bare number.
static void renumber_operand(RunState &st, byte_scan::Padded line, char letter,
                             std::int32_t offset) {
  const std::size_t p = byte_scan::find(line, letter, 1);
  if (p == std::string_view::npos) {
    st.out.put_line(line);
    return;
  }
  const std::int32_t number = shifted(st, line.substr(p + 1), offset);
  (letter == 'L' ? st.doubts.labels : st.doubts.strings)
      .operand(number - offset, st.in.line_number());
  st.out.put_padded(line.substr(0, p + 1));
  st.out.put_number(number);
  st.out.end_line();
}

bool rule_changes(Rule rule, std::string_view line) {
  switch (rule) {
  case Rule::label_operand: return line.find('L', 1) != std::string_view::npos;
  case Rule::string_operand: return line.find('S', 1) != std::string_view::npos;
  // A header such as "Label list" is none: only a letter and a number look like an entry.
  case Rule::label_entry:
  case Rule::string_entry: return line.size() > 1 && line[1] >= '0' && line[1] <= '9';
  case Rule::near_miss:
  case Rule::copy: return false;
  default: return true;
  }
}

void renumber_label_operand(RunState &st, byte_scan::Padded line) {
  renumber_operand(st, line, 'L', st.Lx);
}
void renumber_string_operand(RunState &st, byte_scan::Padded line) {
  renumber_operand(st, line, 'S', st.Sx);
}

void renumber_label_entry(RunState &st, byte_scan::Padded line) {
  const std::int32_t number = shifted(st, line.substr(1), st.Lx);
  st.doubts.labels.entry(number - st.Lx, number, st.in.line_number());
  st.out.put("L");
  st.out.put_number(number);
  st.out.end_line();
}

void renumber_string_entry(RunState &st, byte_scan::Padded line) {
  const std::size_t p = byte_scan::find(line, '.', 1);
  const std::int32_t number =
      shifted(st, line.substr(1), st.Sx); // the digits end at the "." anyway
  st.doubts.strings.entry(number - st.Sx, number, st.in.line_number());
  st.out.put("S");
  st.out.put_number(number);
  st.out.put_padded(line.substr(std::min(p, line.size())));
  st.out.end_line();
}

} // namespace tarvello
