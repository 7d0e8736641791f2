#pragma once

#include "driver/rules.h"
#include "tables/tables.h"

#include <string>
#include <string_view>

namespace tarvello {

/// How a table line matched a key.
enum class Match {
  none,
  whole,      ///< nothing that continues a name follows the key
  name_start, ///< a letter, digit or underscore follows it: the line names something longer
};

/// Finds the replacement for the reference line `line` in `table` and puts it
/// in `result`. Returns Match::none on a miss: no line matches, or the key is empty.
/// The table is opened, scanned from its first line and closed on every call.
/// Throws ReadFailure when it cannot be opened or read, and Fatal for a table
/// line that is too long.
Match lookup_reference(const ReferenceTable &table, std::string_view line, std::string &result);

/// The same in `file`, a table open at its first line.
Match find_reference(LineReader &file, const ReferenceTable &table, std::string_view line,
                     std::string &result);

/// A function or handler line, `line`: replaced by its line of `table`, or kept
/// and counted on a miss. A table unreadable at the check misses unopened; one
/// unreadable now ends the run, naming the listing line, the table and the cause.
void replace_reference_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table);

/// A pushed event or fetched id: the line is kept and the listing's next line
/// is replaced by the table line after the match. On a miss the next line is
/// written as read. Either way the next line goes through no rule.
void replace_following_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table);

} // namespace tarvello
