#include "tables/lookup.h"

#include "io/error.h"
#include "io/line_reader.h"
#include "tables/key_finder.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

/// Holds each line of `text` before `to`, which follows a line break, to kMaxLine characters.
static void check_lines(std::string_view text, std::size_t to, const LineReader &file) {
  for (std::size_t from = 0; from + kMaxLine + 1 < to;) {
    // A line break among the next kMaxLine + 1 bytes ends every line that begins before it in time.
    const std::size_t last = text.substr(from, kMaxLine + 1).rfind('\n');
    if (last != std::string_view::npos) {
      from += last + 1;
      continue;
    }
    const std::size_t end =
        text.find('\n', from); // a long line: only a CR before its break may pass
    if (line_size(text.data() + from, end - from) > kMaxLine) {
      const std::int64_t before = breaks_in(text.substr(0, from));
      throw Fatal(message::line_too_long(file.path(), file.line_number() + before + 1));
    }
    from = end + 1;
  }
}

/// The end of the line's own text in [start, end): a CR before its break is not part of it.
static std::size_t text_end(std::string_view text, std::size_t start, std::size_t end) {
  return start + line_size(text.data() + start, end - start);
}

namespace {
/// A hit's line, as [start, break), and where the key ends in it.
struct Hit {
  std::size_t start, end, key_end;
};
} // namespace

/// Searches the whole lines of `lines` for a hit that lies inside one line at
/// `search_start` or later. Returns its line, or a start of npos.
static Hit find_line(byte_scan::Padded lines, const KeyFinder &finder, std::size_t key_size,
                     std::size_t search_start) {
  for (std::size_t from = 0;;) {
    const std::size_t at = finder.find(lines, from);
    if (at == std::string_view::npos) return {std::string_view::npos, 0, 0};
    const std::size_t start = at == 0 ? 0 : lines.text().rfind('\n', at - 1) + 1; // npos + 1 is 0
    const std::size_t end = lines.text().find('\n', at);
    if (at - start >= search_start && at + key_size <= text_end(lines, start, end))
      return {start, end, at + key_size};
    from = at + 1; // the same line may hold the key again, later
  }
}

static bool is_name_byte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

/// Finds the first line of `file`, ended by a line break, that holds `key` at
/// `search_start` or later, and puts it (with `next_line`, the line after it)
/// in `result`. Whole blocks are searched, yet every line passed over is held
/// to kMaxLine characters in file order, so errors name the right line.
static Match scan_table(LineReader &file, std::string_view key, std::size_t search_start,
                        bool next_line, std::string &result) {
  const KeyFinder finder(key);
  for (;;) {
    const byte_scan::Padded pending = file.pending();
    const std::size_t last_break = pending.text().rfind('\n');
    if (last_break == std::string_view::npos) {
      if (pending.size() > kMaxLine + 1 || !file.read_more()) {
        file.read_line(); // the last line, never tried, or one too long: read_line decides
        return Match::none;
      }
      continue;
    }
    const byte_scan::Padded lines = pending.substr(0, last_break + 1);
    const auto [start, end, key_end] = find_line(lines, finder, key.size(), search_start);
    if (start == std::string_view::npos) {
      check_lines(lines, lines.size(), file);
      file.skip_bytes(lines.size());
      file.read_more();
      continue;
    }
    check_lines(lines, end + 1, file);
    // A name byte after the key continues a name where the key's own last byte is one too;
    // a pair table's key is a whole reference line, and any name byte after it continues it.
    const bool longer = key_end < text_end(lines, start, end) && is_name_byte(lines[key_end]) &&
                        (next_line || (!key.empty() && is_name_byte(key.back())));
    if (next_line) {
      file.skip_bytes(end + 1);
      result.assign(file.read_line());
    } else {
      result.assign(lines.text().substr(start, text_end(lines, start, end) - start));
    }
    return longer ? Match::name_start : Match::whole;
  }
}

/// The block every lookup reads its table through: one for the process, not one for each lookup.
static char table_block[byte_scan::kBlockRoom];

/// The part of a reference line that its table's lines are searched for.
static std::string_view key_of(const ReferenceTable &table, std::string_view line) {
  return line.substr(std::min(table.key_cut, line.size()));
}

/// Whether a missed line's key stands on the table's unended last line, which no lookup tries.
static bool on_unended_line(const TableStatus &status, const ReferenceTable &table,
                            std::string_view line) {
  const std::string_view key = key_of(table, line);
  return !key.empty() && status.unended_text.find(key, table.search_start) != std::string::npos;
}

/// Counts a miss, or a match that continues into a longer name, for the listing line
/// `number`. Apart, so that a hit saves no registers for it.
[[gnu::noinline, gnu::cold]] static void note_doubt(Match match, TableStatus &status,
                                                    const ReferenceTable &table,
                                                    std::string_view line, std::int64_t number) {
  if (match == Match::name_start) {
    status.partial_names.add(number);
  } else if (on_unended_line(status, table, line)) {
    status.unended_misses.add(number);
  } else {
    status.misses.add(number);
    status.missed_keys.add(key_of(table, line), number);
  }
}

/// The lookup itself, inlined where the run makes it; a failed read names the line of `listing`
/// that asked.
[[gnu::always_inline]] static inline Match looked_up(const ReferenceTable &table,
                                                     std::string_view line, std::string &result,
                                                     const LineReader *listing) {
  const std::string_view s2 = key_of(table, line);
  if (s2.empty() && table.shape == TableShape::same_line)
    return Match::none; // an empty key would match any long enough line: no reference at all
  LineReader file(table_block, listing);
  if (const Cause cause = file.open(table.path, FileKind::table); cause.failed())
    throw Fatal(file.cannot_read(cause));
  return find_reference(file, table, line, result);
}

/// Looks the current line up, noting a doubt against its number.
static bool find_replacement(RunState &st, std::string_view line, const ReferenceTable &table) {
  TableStatus &status = st.tables.of(table);
  Match match = Match::none;
  if (!status.unreadable.failed()) match = looked_up(table, line, st.aux, &st.in);
  if (match != Match::whole) note_doubt(match, status, table, line, st.in.line_number());
  return match != Match::none;
}

/// Writes the replacement line, when one was found, or else `line`.
static void write_found(RunState &st, bool found, byte_scan::Padded line) {
  found ? st.out.put(st.aux) : st.out.put_padded(line);
  st.out.end_line();
}

Match lookup_reference(const ReferenceTable &table, std::string_view line, std::string &result) {
  return looked_up(table, line, result, nullptr);
}

Match find_reference(LineReader &file, const ReferenceTable &table, std::string_view line,
                     std::string &result) {
  const std::string_view s2 = key_of(table, line);
  if (s2.empty() && table.shape == TableShape::same_line) return Match::none;
  return scan_table(file, s2, table.search_start, table.shape == TableShape::next_line, result);
}

void replace_reference_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table) {
  write_found(st, find_replacement(st, line, table), line);
}

void replace_following_line(RunState &st, byte_scan::Padded line, const ReferenceTable &table) {
  st.out.put_line(line);
  const bool found = find_replacement(st, line, table);
  write_found(st, found, st.in.read_line());
}

} // namespace tarvello
