#pragma once

#include "driver/progress.h"
#include "driver/report.h"
#include "io/line_reader.h"
#include "io/out_buffer.h"
#include "tables/tables.h"

#include <cstdint>
#include <string>

namespace tarvello {

/// Everything one run works on, handed to every rule: the listing in, the result out, the
/// offsets, and what the run learns for its report.
struct RunState {
  explicit RunState(Sink &fixed) : out(fixed) {}

  LineReader in; ///< the listing, ai.obj
  OutBuffer out; ///< the rewritten listing, ai_fixed.obj
  std::int32_t Lx = 0, Sx = 0;
  std::string aux;         ///< scratch for a looked-up replacement line
  ProgressLine line_count; ///< the passes of the main loop
  TableStatuses tables;    ///< what the run learns of each reference table
  RuleDoubts doubts;       ///< lines the rules may not have handled as meant
};

} // namespace tarvello
