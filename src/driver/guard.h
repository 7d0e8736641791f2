#pragma once

#include "io/line_reader.h"
#include "io/output_file.h"

namespace tarvello {

inline constexpr const char *kListing = "ai.obj";
inline constexpr const char *kFixed = "ai_fixed.obj";
inline constexpr const char *kBackup =
    "ai_fixed.obj.bak"; ///< the last result, kept as a run empties kFixed

// Each looks at files by name through `files`.

/// Opens the listing into `in` and, through `fixed`, empties ai_fixed.obj. Refuses
/// first, with nothing changed, an ai_fixed.obj or .bak that is an input or not this
/// user's regular file to write, a console stream that is one of the run's files, and
/// every failed look; after it, an input that changed with the emptying, the old file
/// put back. Returns the listing as it was opened.
platform::Look open_run_files(LineReader &in, OutputFile &fixed, platform::Files &files);

/// What stands at ai_fixed.obj now, refused with Fatal where it may not be replaced.
platform::Look examine_target(platform::Files &files);

/// Refuses a listing that changed since it was `opened`, or that its path no longer leads to.
void refuse_changed_listing(const LineReader &in, const platform::Look &opened,
                            platform::Files &files);

} // namespace tarvello
