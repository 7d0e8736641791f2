#include "tables/tables.h"

#include "io/line_reader.h"
#include "platform/platform.h"

#include <filesystem>

namespace tarvello {

/// Reads `file` through, keeping in `status` its last line, when no line break ends it, and its
/// number.
static void find_unended_line(LineReader &file, TableStatus &status) {
  std::int64_t breaks = 0;
  std::string tail; // what follows the last line break so far
  do {
    const std::string_view block = file.pending();
    breaks += breaks_in(block);
    const std::size_t last = block.rfind('\n');
    if (last != std::string_view::npos)
      tail.assign(block.substr(last + 1));
    else if (tail.size() <=
             kMaxLine) // a longer line is refused by the first lookup that reaches it
      tail.append(block.substr(0, kMaxLine + 1 - tail.size()));
    file.skip_bytes(block.size());
  } while (file.read_more());
  status.unended_line = tail.empty() ? 0 : breaks + 1;
  status.unended_text = std::move(tail);
}

/// What stands at `path`, or missing; a look that fails for another cause is an error, never
/// "nothing there".
static platform::Look::Kind kind_at(const char *path) {
  const platform::Look found = platform::look(path);
  if (found.err != 0) throw Fatal(message::cannot("look at", path, Cause::system(found.err)));
  return found.kind;
}

/// Reads the table at `path` through. A FIFO, a device or a socket, which could block, is never
/// opened.
static void check_table(const char *path, TableStatus &status) {
  using Kind = platform::Look::Kind;
  LineReader file;
  const Kind kind = kind_at(path);
  status.unreadable = kind == Kind::fifo || kind == Kind::other
                          ? Cause::own(Cause::Own::not_regular)
                          : file.open(path, FileKind::table);
  if (status.unreadable.failed()) return;
  find_unended_line(file, status); // a table of only the mark is empty, with no last line
  status.unreadable = file.failure();
}

void check_tables(TableStatuses &statuses, std::ostream &err) {
  const std::string folder =
      std::filesystem::path(function_table.path).parent_path().generic_string();
  const bool no_folder =
      kind_at(folder.c_str()) == platform::Look::Kind::missing; // one warning, not four
  if (no_folder) {
    message::print_warning(err, "no folder " + message::shown(folder) + message::in_folder() +
                                    ", so every reference line is kept" +
                                    message::extension_hint(folder, " (", ")"));
  }
  for (const ReferenceTable &table : reference_tables) {
    TableStatus &status = statuses.of(table);
    check_table(table.path, status);
    // A table that a failing disk or a full process cannot read would let every reference line
    // pass unchanged, with warnings that blame the table: the run ends instead.
    if (status.unreadable.lies_with_the_system())
      throw Fatal(message::cannot("read", table.path, status.unreadable));
    if (status.unreadable.failed() && !no_folder) {
      message::print_warning(
          err,
          message::shown(table.path) + ": " + status.unreadable.text() +
              (status.unreadable.missing() ? message::extension_hint(table.path, " (", ")") : ""));
    } else if (status.unended_line > 0 &&
               (table.shape == TableShape::same_line || status.unended_line % 2 == 1)) {
      // A pair table's even line is a replacement, which is read whole at the end: only a match
      // line is lost.
      message::print_warning(err, unended_warning(table, status));
    } else {
      status.unended_text.clear();
    }
  }
}

} // namespace tarvello
