#pragma once

#include "driver/run_state.h"
#include "tables/tables.h"

#include <string>
#include <string_view>

namespace tarvello {

/// How a table line matched a key: whole, or at the start of a longer name (a
/// letter, digit or underscore follows the key).
enum class Match { none, whole, name_start };

/// Finds the replacement for the reference line `line` in `table`, opened and
/// scanned on every call, and puts it in `result`. Throws Fatal when the table cannot be opened
/// or read, or holds a line that is too long.
Match lookup_reference(const ReferenceTable &table, std::string_view line, std::string &result);

/// The same in `file`, a table open at its first line.
Match find_reference(LineReader &file, const ReferenceTable &table, std::string_view line,
                     std::string &result);

/// A function or handler line: replaced by its line of `table`, or kept and
/// counted on a miss. A table unreadable now ends the run, naming the listing line.
void replace_reference_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table);

/// A pushed event or fetched id: the line is kept, and the next line, which goes
/// through no rule, replaced by the table line after the match, or kept on a miss.
void replace_following_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table);

} // namespace tarvello
