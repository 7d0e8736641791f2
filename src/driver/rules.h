#pragma once

#include "driver/run_state.h"
#include "io/byte_scan.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvello {

/// The rules, in the order they are tried: the first whose test holds is applied.
/// The first six hold a text of rule_texts; an entry begins with L or S; a near
/// miss, copied, holds a text of the first five with other white space.
enum class Rule {
  function,
  handler,
  push_event,
  fetch_id,
  label_operand,
  string_operand,
  label_entry,
  string_entry,
  near_miss,
  copy
};

/// A text whose presence anywhere in a line chooses a rule.
struct RuleText {
  std::string_view text;
  Rule rule;
};

/// Every text, in the rules' order: the rule choice is made from this table alone.
inline constexpr RuleText rule_texts[] = {
    {"func_call", Rule::function},         {"handler ", Rule::handler},
    {"push_event\t//", Rule::push_event},  {"fetch_i\t//", Rule::fetch_id},
    {"branch_false", Rule::label_operand}, {"branch_true", Rule::label_operand},
    {"jump L", Rule::label_operand},       {"push_string", Rule::string_operand},
};
constexpr std::size_t kRuleTexts = std::size(rule_texts);

/// The rule for a line, and the text of rule_texts that chose it, or kRuleTexts.
struct Choice {
  Rule rule;
  std::size_t text;
};

/// The first rule whose test holds for `line`: one pass, many bytes a step,
/// finds where a text's first two bytes stand; only there are texts compared.
Choice choose_rule(byte_scan::Padded line);

/// Applies the first rule that takes `line`, the listing's current line.
void rewrite_line(RunState &st, byte_scan::Padded line);

/// Whether `rule` would change `line`: an operand line with no operand letter is copied as it
/// stands.
bool rule_changes(Rule rule, std::string_view line);

// In renumber.cpp. An operand: the number after the first L (or S) past the
// line's first character is shifted by Lx (or Sx), and what follows it dropped.
void renumber_label_operand(RunState &st, byte_scan::Padded line);
void renumber_string_operand(RunState &st, byte_scan::Padded line);
/// "Ln": n is shifted by Lx, and what follows it is dropped.
void renumber_label_entry(RunState &st, byte_scan::Padded line);
/// "Sn.text": n is shifted by Sx, and the text from "." is kept.
void renumber_string_entry(RunState &st, byte_scan::Padded line);

} // namespace tarvello
