#include "driver/guard.h"

#include "io/error.h"
#include "platform/platform.h"
#include "tables/tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace tarvello {

namespace fs = std::filesystem;
using platform::Look;

namespace {
/// A file the run reads or writes through, by its name or, for a console stream,
/// its descriptor, and what stood there when it was looked at.
struct Route {
  const char *name;
  int fd = -1;
  Look look{};
};
} // namespace
constexpr std::size_t kInputs = 1 + reference_tables.size();
constexpr std::size_t kStdin = kInputs, kStdout = kInputs + 1, kStderr = kInputs + 2;
using Routes = std::array<Route, kInputs + 3>;

/// A look that failed is an error: it never stands for "nothing there".
static Look looked(const Look &look, std::string_view name) {
  if (look.err != 0) throw Fatal(message::cannot("look at", name, Cause::system(look.err)));
  return look;
}

static Look looked(platform::Files &files, const char *name) {
  return looked(files.look(name, platform::Link::followed), name);
}

static Look look_at(const Route &route, platform::Files &files) {
  return route.fd < 0 ? looked(files, route.name) : looked(files.look(route.fd), route.name);
}

/// Every route as it is now: the listing and the tables through their paths, then the three console
/// streams.
static Routes look_at_routes(platform::Files &files) {
  Routes routes{{{kListing}}};
  for (std::size_t i = 1; i < kInputs; ++i) routes[i] = {reference_tables[i - 1].path};
  const auto &streams = platform::help_words().streams;
  routes[kStdin] = {streams[0].data(), platform::kStdin};
  routes[kStdout] = {streams[1].data(), platform::kStdout};
  routes[kStderr] = {streams[2].data(), platform::kStderr};
  for (Route &route : routes) route.look = look_at(route, files);
  return routes;
}

/// The input, the output or the backup that `stream` is, if it is one.
static const char *run_file(const Route &stream, const Routes &routes, const Look &output,
                            const Look &backup) {
  for (std::size_t i = 0; i < kInputs; ++i)
    if (stream.look.same_file(routes[i].look)) return routes[i].name;
  if (stream.look.same_file(output)) return kFixed;
  return stream.look.same_file(backup) ? kBackup : nullptr;
}

/// `target`, as `output` found it, may be none of the run's inputs: the run replaces it. A route no
/// look can see, as a second mount or a link to where nothing is yet, shows once the files are
/// moved.
static void refuse_shared_target(const char *target, const Look &output, const Routes &routes) {
  for (std::size_t i = 0; i < kInputs; ++i)
    if (output.same_file(routes[i].look)) throw Fatal(message::same_file(target, routes[i].name));
}

/// Why the file found as `at` may not be replaced, if it may not: only a regular file of this
/// user's to write is.
static Cause unreplaceable(const Look &at) {
  using Own = Cause::Own;
  // A rename would put the result in the link's place, not where it leads.
  if (at.kind == Look::Kind::link) return Cause::own(Own::symbolic_link);
  // For the superuser too: a user who made it read-only means it.
  if (at.read_only) return Cause::own(Own::read_only);
  // Before the system's word, which for another user's file is only "Permission denied".
  if (at.others) return Cause::own(Own::others_file);
  if (at.err != 0) return Cause::system(at.err);
  if (at.unwritable != 0) return Cause::system(at.unwritable);
  if (at.kind == Look::Kind::fifo || at.kind == Look::Kind::other)
    return Cause::own(Own::not_regular);
  if (at.mount_point) return Cause::own(Own::mount_point); // no rename can replace it
  return {};
}

static void refuse_unreplaceable(const char *path, const Look &at) {
  if (const Cause cause = unreplaceable(at); cause.failed())
    throw Fatal(message::cannot("replace", path, cause));
}

/// Nothing the run prints may land in its files; the error goes to a stream that is none, if one
/// is.
static void refuse_shared_streams(const Routes &routes, const Look &output, const Look &backup,
                                  bool listing_empty) {
  // Answers read from a run's file are no answers, and the first would come after the move.
  if (const char *in = run_file(routes[kStdin], routes, output, backup))
    throw Fatal(message::same_file(routes[kStdin].name, in));
  const char *out = run_file(routes[kStdout], routes, output, backup);
  if (const char *err = run_file(routes[kStderr], routes, output, backup)) {
    throw Fatal(message::same_file(routes[kStderr].name, err),
                out != nullptr ? Fatal::Shown::nowhere : Fatal::Shown::on_stdout);
  }
  if (out == kListing && listing_empty) { // emptied by the shell, for a redirection with ">"
    throw Fatal(message::same_file(routes[kStdout].name, kListing) + "; the redirection emptied " +
                message::shown(kListing) + " before the tool started");
  }
  if (out != nullptr) throw Fatal(message::same_file(routes[kStdout].name, out));
}

/// An input that changed as ai_fixed.obj was moved reaches it, or ai_fixed.obj.bak, by a route no
/// look could see: both go back as they were. Else what was set aside may go.
static void refuse_hidden_routes(const Routes &before, OutputFile &fixed, platform::Files &files) {
  for (std::size_t i = 0; i < kInputs; ++i) {
    const Look now = files.look(before[i].name, platform::Link::followed);
    if (now == before[i].look) continue;
    fixed.put_back(); // a look that failed cannot tell: the run knows no more than when it changed
    if (now.err != 0)
      throw Fatal(message::cannot("look at", before[i].name, Cause::system(now.err)));
    // The same file, written to: another program's change, which no route explains.
    const std::string how = now.same_file(before[i].look)
                                ? ""
                                : ", so it reaches ai_fixed.obj or ai_fixed.obj.bak by a route "
                                  "that cannot be seen";
    throw Fatal(message::shown(before[i].name) + " changed as ai_fixed.obj was moved aside" + how +
                "; both were put back as they were");
  }
  fixed.settle();
}

/// Where the working folder lies inside a zip that Windows opened in place, the way out.
static std::string zip_hint() {
  std::error_code unknown;
  for (const fs::path &part : fs::current_path(unknown)) {
    std::string name = part.u8string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0)
      return " (this folder lies inside a zip: extract the zip first)";
  }
  return "";
}

/// Where the listing is missing, the folder beside that holds one: the example that comes with the
/// tool, or the folder above a tables' folder given by mistake.
static std::string nearby_hint() {
  std::error_code unknown;
  const fs::path tables = fs::path(function_table.path).parent_path();
  if (fs::is_regular_file(fs::path("example") / kListing, unknown))
    return " (the folder example here holds one: " + message::give() + " that folder)";
  if (fs::current_path(unknown).filename() == tables &&
      fs::is_regular_file(fs::path("..") / kListing, unknown))
    return " (this is the tables' folder: " + message::give() + " the folder above it)";
  return "";
}

/// Opens the listing, which may not be ai_fixed.obj, found as `output`: a FIFO would wait forever.
static void open_listing(LineReader &in, const Look &output, platform::Files &files) {
  if (looked(files, kListing).same_file(output)) throw Fatal(message::same_file(kFixed, kListing));
  const Cause cause = in.open(kListing, files);
  if (cause.is(Cause::Own::utf16)) throw Fatal(message::shown(kListing) + " is " + cause.text());
  if (cause.missing()) {
    throw Fatal("cannot read " + message::shown(kListing) + message::in_folder() + ": " +
                cause.text() + message::extension_hint(kListing, " (", ")") + zip_hint() +
                nearby_hint());
  }
  if (cause.failed()) throw Fatal(message::cannot("read", kListing, cause));
}

/// One run at a time in a folder: a second would replace what the first looked at.
static void hold_folder(platform::Files &files) {
  const int err = files.hold_folder();
  if (err == platform::kFolderBusy)
    throw Fatal("another program is working" + message::in_folder() +
                " (another run, or one that locked the folder); let it end first");
  if (err == platform::kFolderFixed) {
    throw Fatal(
        "cannot replace files" + message::in_folder() +
        ": the folder is append-only or immutable, so no file in it may be renamed or removed");
  }
  if (err != 0) throw Fatal(message::cannot("hold", "the working folder", Cause::system(err)));
}

platform::Look open_run_files(LineReader &in, OutputFile &fixed, platform::Files &files) {
  hold_folder(files);
  const Look output = looked(files, kFixed);
  open_listing(in, output, files);
  // A change after this shows at the end; one before it is read whole, as the listing is read to
  // its end.
  const Look opened = looked(in.look(files), kListing);
  const Routes routes = look_at_routes(files);
  refuse_shared_target(kFixed, output, routes);
  const Look at = examine_target(files);
  const Look backup = looked(files, kBackup);
  if (at.kind == Look::Kind::regular && at.size > 0) { // moved to ai_fixed.obj.bak
    refuse_shared_target(kBackup, backup, routes);
    refuse_unreplaceable(kBackup, files.look(kBackup, platform::Link::itself));
  }
  refuse_shared_streams(routes, output, backup, in.pending().empty());
  fixed.empty_target(at);
  refuse_hidden_routes(routes, fixed, files);
  return opened;
}

platform::Look examine_target(platform::Files &files) {
  Look at = files.look(kFixed, platform::Link::itself);
  refuse_unreplaceable(kFixed, at);
  return at;
}

void refuse_changed_listing(const LineReader &in, const platform::Look &opened,
                            platform::Files &files) {
  const Look now = looked(in.look(files), kListing);
  // Through its path too: a listing saved anew by a rename, or a route a cache hid until now.
  if (now != opened || looked(files, kListing) != now)
    throw Fatal(message::shown(kListing) + " changed while it was read");
}

} // namespace tarvello
