#include "driver/guard.h"

#include "io/byte_order_mark.h"
#include "io/fatal.h"
#include "io/error.h"
#include "platform/platform.h"
#include "tables/reference_table.h"

#include <array>
#include <filesystem>
#include <optional>

namespace tarvello {

namespace {

namespace fs = std::filesystem;
using platform::FileId;
using platform::NameFacts;
using platform::Stamp;

/// An input of the run by its path, and what stood there when it was looked at.
struct Input {
  const char *name = nullptr;
  FileId id;
  Stamp stamp;
};
using Inputs = std::array<Input, 1 + reference_tables.size()>;

/// A look that failed is an error: it never stands for "nothing there".
template <typename Look> Look looked(Look look, std::string_view name) {
  if (look.err != 0) {
    throw Fatal(message::cannot("look at", name, Cause::system(look.err)));
  }
  return look;
}

/// The listing and every table, as they are now through their paths.
Inputs look_at_inputs() {
  Inputs ins;
  for (std::size_t i = 0; i < ins.size(); ++i) {
    const char *name = i == 0 ? kListing : reference_tables[i - 1].path;
    ins[i] = {name, looked(platform::file_id(name), name), looked(platform::stamp_of(name), name)};
  }
  return ins;
}

/// Whether two looks found the same: the same file, or nothing both times.
bool same(const Input &before, const Input &after) {
  return (before.id == after.id || (!before.id.known && !after.id.known)) && before.stamp == after.stamp;
}

/// The name of the input or the output that `id` is, if it is one.
std::optional<const char *> run_file(const FileId &id, const Inputs &ins, const FileId &output) {
  for (const Input &input : ins) {
    if (id == input.id) {
      return input.name;
    }
  }
  return id == output ? std::optional<const char *>(kFixed) : std::nullopt;
}

/// `path` made whole and free of links, where it can be told: a failure
/// other than a missing part is an error.
fs::path resolved(const fs::path &path, const char *name) {
  std::error_code failed;
  const fs::path whole = fs::weakly_canonical(fs::absolute(path, failed), failed);
  if (failed && failed != std::errc::no_such_file_or_directory && failed != std::errc::not_a_directory) {
    throw Fatal(message::cannot("look at", name, Cause::system(platform::error_code_of(failed))));
  }
  return whole;
}

/// Whether the links from `path` end, where nothing is yet, at `target`.
bool leads_to(const char *path, const char *target) {
  fs::path at = path;
  std::error_code failed;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, failed)); ++hops) {
    const fs::path next = fs::read_symlink(at, failed);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at != path && resolved(at, path) == resolved(target, target);
}

/// `target`, which the run replaces, may be none of its inputs.
void refuse_shared_target(const char *target, const Inputs &ins) {
  const FileId id = looked(platform::file_id(target), target);
  for (const Input &input : ins) {
    if (id == input.id || leads_to(input.name, target)) {
      throw Fatal(message::same_file(target, input.name));
    }
  }
}

/// Only a regular file of this user's to write is replaced: a link would not
/// take the result where it leads, and anything else has no place to take.
void refuse_unreplaceable(const char *path, const NameFacts &at) {
  Cause cause;
  if (at.kind == NameFacts::Kind::link) {
    cause = Cause::own(Cause::Own::symbolic_link);
  } else if (at.err != 0) {
    cause = Cause::system(at.err);
  } else if (at.kind == NameFacts::Kind::other) {
    cause = Cause::own(Cause::Own::not_regular_file);
  } else if (at.others) {
    cause = Cause::own(Cause::Own::another_users_file);
  } else if (at.mount_point) {
    cause = Cause::own(Cause::Own::mount_point);
  }
  if (cause.failed()) {
    throw Fatal(message::cannot("replace", path, cause));
  }
}

/// Nothing the run prints may land in one of its files. The error line goes
/// to the console stream that is none of them, if one is.
void refuse_shared_streams(const Inputs &ins, const FileId &output, bool listing_empty) {
  const auto stream = [](int fd, const char *name) { return looked(platform::file_id(fd), name); };
  if (stream(platform::kStdin, "standard input") == output) { // the answers would be replaced
    throw Fatal(message::same_file("standard input", kFixed));
  }
  const auto out = run_file(stream(platform::kStdout, "standard output"), ins, output);
  const auto err = run_file(stream(platform::kStderr, "standard error"), ins, output);
  if (err) {
    throw Fatal(message::same_file("standard error", *err),
                out ? Fatal::Shown::nowhere : Fatal::Shown::on_stdout);
  }
  if (out) { // an empty listing there was emptied by the shell, for a redirection with ">"
    throw Fatal(*out == kListing && listing_empty ? message::listing_emptied_by_redirection(kListing)
                                                  : message::same_file("standard output", *out));
  }
}

/// An input that changed as ai_fixed.obj was emptied reaches it by a route
/// that no device and index numbers told: the old file goes back.
void refuse_hidden_routes(const Inputs &before, OutputFile &fixed) {
  const Inputs after = look_at_inputs();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (!same(before[i], after[i])) {
      fixed.put_back();
      throw Fatal(message::same_file(kFixed, before[i].name));
    }
  }
}

} // namespace

platform::Stamp open_run_files(RunState &st, OutputFile &fixed) {
  // Opening a FIFO listing waits for its writer; one that is the output would never come.
  if (looked(platform::file_id(kListing), kListing) == looked(platform::file_id(kFixed), kFixed)) {
    throw Fatal(message::same_file(kFixed, kListing));
  }
  if (const Cause cause = st.in.open(kListing); cause.failed()) {
    throw Fatal(cause.missing() ? message::listing_missing(kListing, cause)
                                : message::cannot("read", kListing, cause));
  }
  // A change after this shows at the end; one before it is read whole, as the listing is read to its end.
  const platform::Stamp opened = looked(st.in.stamp(), kListing);
  if (st.in.mark() == Mark::utf16) {
    throw Fatal(message::file_is(kListing, Cause::own(Cause::Own::utf16)));
  }
  const Inputs ins = look_at_inputs();
  refuse_shared_target(kFixed, ins);
  const NameFacts at = examine_target();
  if (at.kind == NameFacts::Kind::regular && at.size > 0) { // moved to ai_fixed.obj.bak
    refuse_shared_target(kBackup, ins);
    refuse_unreplaceable(kBackup, platform::examine_name(kBackup));
  }
  refuse_shared_streams(ins, looked(platform::file_id(kFixed), kFixed), st.in.pending().empty());
  fixed.empty_target(at);
  refuse_hidden_routes(ins, fixed);
  return opened;
}

platform::NameFacts examine_target() {
  const NameFacts at = platform::examine_name(kFixed);
  refuse_unreplaceable(kFixed, at);
  return at;
}

void refuse_changed_listing(const LineReader &in, const platform::Stamp &opened) {
  const platform::Stamp now = looked(in.stamp(), kListing);
  // Through its path too: a listing saved anew by a rename, or a route a cache hid until now.
  if (now != opened || !(looked(platform::file_id(kListing), kListing) == looked(in.id(), kListing)) ||
      looked(platform::stamp_of(kListing), kListing) != now) {
    throw Fatal(message::changed_while_read(kListing));
  }
}

} // namespace tarvello
