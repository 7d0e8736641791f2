#pragma once

#include "driver/progress.h"
#include "driver/report.h"
#include "io/byte_scan.h"
#include "io/line_reader.h"
#include "io/out_buffer.h"
#include "tables/tables.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvello {

/// The rules of the rule table, in the order they are tried: the first whose
/// test holds is the one applied. The functions below are the only code that
/// knows this order.
enum class Rule {
  function,       ///< contains "func_call"
  handler,        ///< contains "handler "
  push_event,     ///< contains "push_event\t//"
  fetch_id,       ///< contains "fetch_i\t//"
  label_operand,  ///< contains "branch_false", "branch_true" or "jump L"
  string_operand, ///< contains "push_string"
  label_entry,    ///< begins with "L"
  string_entry,   ///< begins with "S"
  near_miss,      ///< none of the above, but a text of rules 1 to 5 with other white space: copied
  copy,           ///< none of the above
};

/// A text whose presence anywhere in a line chooses a rule. Where the text
/// holds a blank or a tab, the same text with other blanks or tabs there is a
/// near miss.
struct RuleText {
  std::string_view text;
  Rule rule;
};

/// Every text of rules 1 to 6, in the rules' order: the rule choice is made
/// from this table alone.
inline constexpr RuleText rule_texts[] = {
    {"func_call", Rule::function},         {"handler ", Rule::handler},
    {"push_event\t//", Rule::push_event},  {"fetch_i\t//", Rule::fetch_id},
    {"branch_false", Rule::label_operand}, {"branch_true", Rule::label_operand},
    {"jump L", Rule::label_operand},       {"push_string", Rule::string_operand},
};
constexpr std::size_t kRuleTexts = std::size(rule_texts);

/// The rule for a line, and the text of rule_texts that chose it, or
/// kRuleTexts where none did.
struct Choice {
  Rule rule;
  std::size_t text;
};

/// The first rule whose test holds for `line`. One pass over the line, many
/// bytes a step, finds the places where a text's first two bytes stand; only
/// there are the texts compared.
Choice choose_rule(byte_scan::Padded line);
/// The same rule, found plainly, text by text, for a line met once, as the
/// first: a second caller would keep choose_rule out of the main loop.
Rule rule_of(std::string_view line);

/// Everything one run works on, from opening the listing to closing it.
/// run_conversion owns it and hands it to every rule by reference.
struct RunState {
  explicit RunState(Sink &fixed) : out(fixed) {}

  LineReader in; ///< the listing, ai.obj
  OutBuffer out; ///< the rewritten listing, ai_fixed.obj
  std::int32_t Lx = 0;
  std::int32_t Sx = 0;
  std::string aux;         ///< scratch for a looked-up replacement line
  ProgressLine line_count; ///< the passes of the main loop, kept as the progress line that shows them
  TableStatuses tables;    ///< what the run learns of each reference table
  RuleDoubts doubts;       ///< lines the rules may not have handled as meant
};

/// Writes `line`, a LineReader's, to the rewritten listing, ended by CR LF.
inline void write_line(RunState &st, byte_scan::Padded line) {
  st.out.put_padded(line);
  st.out.end_line();
}

/// Applies the first rule that takes `line`, the listing's current line,
/// writing its output.
void rewrite_line(RunState &st, byte_scan::Padded line);

// The renumbering rules, in renumber.cpp.
/// A branch or jump: the number after the first "L" past the line's first
/// character is shifted by Lx, and what follows it is dropped.
void renumber_label_operand(RunState &st, byte_scan::Padded line);
/// A push_string: as a label operand, with "S" and Sx.
void renumber_string_operand(RunState &st, byte_scan::Padded line);
/// A label entry "Ln": n is shifted by Lx, and what follows it is dropped.
void renumber_label_entry(RunState &st, byte_scan::Padded line);
/// A string entry "Sn.text": n is shifted by Sx, and the text from "." is kept.
void renumber_string_entry(RunState &st, byte_scan::Padded line);

} // namespace tarvello
