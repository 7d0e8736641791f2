#pragma once

#include "driver/rules.h"
#include "io/output_file.h"

namespace tarvello {

/// The listing, read and never changed.
inline constexpr const char *kListing = "ai.obj";
/// The rewritten listing, replaced whole at the start of a run and at its end.
inline constexpr const char *kFixed = "ai_fixed.obj";
/// Where the last result is kept when a run empties ai_fixed.obj.
inline constexpr const char *kBackup = "ai_fixed.obj.bak";

/// Opens the listing into `st.in`, and puts an empty file of the run's own in
/// the place of ai_fixed.obj through `fixed`, the old one moved to
/// ai_fixed.obj.bak if it holds bytes. Refuses first, with Fatal and nothing
/// created or changed: an ai_fixed.obj that is the listing, a table or
/// standard input by any route, or that a path of theirs leads to; one that
/// is a symbolic link, not a regular file, a file mounted in its place, or not
/// this user's to write; the same of an ai_fixed.obj.bak that would be
/// replaced; a console stream that is one of these files; and every look
/// that fails. An input that changed with the emptying, which a route the
/// checks could not see leads to ai_fixed.obj, puts the old file back and is
/// refused too. Returns the listing as it was opened.
platform::Look open_run_files(RunState &st, OutputFile &fixed);

/// What stands at ai_fixed.obj now, refused with Fatal where it may not be replaced.
platform::NameFacts examine_target();

/// Refuses, with Fatal, a listing that changed since it was `opened`, or that
/// its path no longer leads to.
void refuse_changed_listing(const LineReader &in, const platform::Look &opened);

} // namespace tarvello
