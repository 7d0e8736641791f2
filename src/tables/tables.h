#pragma once

#include "driver/report.h"
#include "io/error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace tarvello {

/// Whether the replacement is the matching table line itself, or the line after it.
enum class TableShape { same_line, next_line };

/// One reference table: a text file in vars/ of replacement lines.
struct ReferenceTable {
  std::size_t index; ///< its place among reference_tables, where the run keeps what it learns of it
  const char *path;
  TableShape shape;
  std::size_t key_cut;      ///< characters cut from the front of a reference line to form its key
  std::size_t search_start; ///< where in a table line the key is searched from
};

/// The four tables, in the order of the rules that use them.
inline constexpr std::array<ReferenceTable, 4> reference_tables{{
    {0, "vars/function.txt", TableShape::same_line, 17, 17},
    {1, "vars/handler.txt", TableShape::same_line, 14, 13},
    {2, "vars/push_event.txt", TableShape::next_line, 0, 0},
    {3, "vars/fetch_id.txt", TableShape::next_line, 0, 0},
}};
static_assert(reference_tables[0].index == 0 && reference_tables[1].index == 1 &&
              reference_tables[2].index == 2 && reference_tables[3].index == 3);
inline constexpr const ReferenceTable &function_table = reference_tables[0];
inline constexpr const ReferenceTable &handler_table = reference_tables[1];
inline constexpr const ReferenceTable &push_event_table = reference_tables[2];
inline constexpr const ReferenceTable &fetch_id_table = reference_tables[3];

/// What one run learns of a reference table: whether it could be read, and what it could not fix.
struct TableStatus {
  Cause unreadable;              ///< why the table could not be read at the check, if it could not
  std::int64_t unended_line = 0; ///< the number of its last line when no line break ends it
  std::string unended_text;      ///< that line, when it is one a lookup would have tried to match
  LineTally misses;              ///< the listing lines it could not fix
  KeyTally missed_keys;          ///< the same, by the key each looked for
  LineTally unended_misses;      ///< those of them whose key stands on the unended last line
  LineTally
      partial_names; ///< the listing lines fixed from a match that continues into a longer name
};

/// That a table's last line, which a lookup would try to match, has no line break: said before the
/// questions, and again at the end, as a long listing scrolls it away.
inline std::string unended_warning(const ReferenceTable &table, const TableStatus &status) {
  return message::at_line(table.path, status.unended_line,
                          "the last line has no line break and is never tried");
}

class TableStatuses {
public:
  TableStatus &of(const ReferenceTable &table) { return statuses_[table.index]; }
  const TableStatus &of(const ReferenceTable &table) const { return statuses_[table.index]; }

private:
  std::array<TableStatus, reference_tables.size()> statuses_{};
};

/// Checks that each table is a regular file that can be read, warning on `err` of
/// each that is not: its lookups miss. A reason of the system ends the run instead.
void check_tables(TableStatuses &statuses, std::ostream &err);

} // namespace tarvello
