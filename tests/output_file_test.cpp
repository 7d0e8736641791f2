// The guard's and the output file's steps, with another run's steps or a change taken between two
// of them, as a folder with no locks, or a route no look can see, lets them come: each step acts on
// the very file it looked at, and nothing is destroyed until the run knows it may.
#include "driver/guard.h"
#include "fake_disk.h"
#include "io/error.h"
#include "io/output_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <regex>
#include <sstream>

namespace tarvello {
namespace {

/// A run's output file in the working folder of `files`, as a run keeps it.
struct RunsOutput {
  explicit RunsOutput(platform::Files &files) : files(files) {}
  std::ostringstream warnings;
  platform::Files &files;
  OutputFile file{"ai_fixed.obj", "ai_fixed.obj.bak", warnings, files};

  void empty() {
    file.empty_target(files.look("ai_fixed.obj", platform::Link::itself));
    file.settle();
  }
  void finish(const std::string &result) {
    file.start();
    file.write(result);
    file.commit(files.look("ai_fixed.obj", platform::Link::itself));
  }
};
using Folder = std::map<std::string, std::string>;

/// `text` with each random part of a name as X.
std::string unrandom(const std::string &text) {
  return std::regex_replace(text, std::regex("\\.[0-9a-f]{16}\\."), ".X.");
}

/// The folder as the fake disk holds it, a link as "-> NAME".
Folder held(const testing::FakeDisk &disk) {
  Folder files;
  for (const auto &[name, file] : disk.files)
    files[unrandom(name)] = file.link.empty() ? file.bytes : "-> " + file.link;
  return files;
}

/// What a run says as it opens its files on `disk`: nothing where it goes through.
std::string opening_error(platform::Files &disk) {
  std::ostringstream warnings;
  LineReader listing;
  OutputFile fixed("ai_fixed.obj", "ai_fixed.obj.bak", warnings, disk);
  try {
    open_run_files(listing, fixed, disk);
    return "";
  } catch (const Fatal &e) {
    return unrandom(e.what() + fixed.whereabouts());
  }
}

// A empties ai_fixed.obj and waits at its questions; B starts and finds it empty; A finishes, then
// B: A's result is kept in the backup, not replaced by B's empty file.
TEST(OutputFile, TwoRunsInTurnLoseNoResult) {
  testing::FakeDisk disk;
  disk.files = {{"ai_fixed.obj", "old"}};
  RunsOutput a(disk), b(disk);
  a.empty();
  b.empty();
  a.finish("A");
  EXPECT_EQ(held(disk), (Folder{{"ai_fixed.obj", "A"}, {"ai_fixed.obj.bak", "old"}}));
  b.finish("B");
  EXPECT_EQ(held(disk), (Folder{{"ai_fixed.obj", "B"}, {"ai_fixed.obj.bak", "A"}}));
  EXPECT_EQ(b.warnings.str(), "tarvello: warning: ai_fixed.obj was written by another program "
                              "during the run; what it held is kept in ai_fixed.obj.bak\n");
}

/// A call of the output file's steps that fails, from its `nth` to its `last` of that kind.
struct DiskCase {
  const char *name;
  bool older; ///< whether ai_fixed.obj.bak holds an older result at the start
  std::string_view call;
  int nth, last, err;
  std::string said; ///< the error, with X for each random part
  Folder left;
};

class Disk : public ::testing::TestWithParam<DiskCase> {};

// The steps of a run: the target emptied and settled, then the result written and put in place.
TEST_P(Disk, KeepsWhatItHeldAndSaysWhereItIs) {
  const DiskCase &c = GetParam();
  testing::FakeDisk disk;
  disk.files = {{"ai_fixed.obj", "old"}};
  if (c.older) disk.files["ai_fixed.obj.bak"] = "older";
  int seen = 0;
  disk.before = [&](std::string_view call, const std::string &) {
    return call == c.call && ++seen >= c.nth && seen <= c.last ? c.err : 0;
  };
  std::string said;
  {
    RunsOutput run(disk);
    try {
      run.empty();
      run.finish("new");
    } catch (const Fatal &e) {
      said = e.what() + run.file.whereabouts();
    }
  }
  EXPECT_EQ(unrandom(said), c.said);
  EXPECT_EQ(held(disk), c.left);
}

// The system's words for the errors the rows give, as each platform says them.
const std::string kIO = ": " + platform::describe_error(EIO);

INSTANTIATE_TEST_SUITE_P(
    FakeDisk, Disk,
    ::testing::Values(
        // The empty file could not take the old one's place: nothing moved.
        DiskCase{"FailedReplacementKeepsTheOld",
                 false,
                 "rename",
                 1,
                 1,
                 EIO,
                 "cannot replace ai_fixed.obj" + kIO,
                 {{"ai_fixed.obj", "old"}}},
        DiskCase{"OlderBackupThatCannotBeSetAside",
                 true,
                 "rename",
                 2,
                 2,
                 EACCES,
                 "cannot move aside ai_fixed.obj.bak: " + platform::describe_error(EACCES),
                 {{"ai_fixed.obj", "old"}, {"ai_fixed.obj.bak", "older"}}},
        // The old result, exchanged for the empty file, could not become the backup: it goes
        // back.
        DiskCase{"FailedMoveAsidePutsTheOldBack",
                 false,
                 "rename",
                 3,
                 3,
                 EIO,
                 "cannot move aside ai_fixed.obj" + kIO,
                 {{"ai_fixed.obj", "old"}}},
        DiskCase{
            "FailedPutBackNamesWhereEachFileIs",
            true,
            "rename",
            2,
            3,
            EIO,
            "cannot put back ai_fixed.obj" + kIO +
                "; ai_fixed.obj is now empty; the last result is kept in ai_fixed.obj.X.part",
            {{"ai_fixed.obj", ""}, {"ai_fixed.obj.X.part", "old"}, {"ai_fixed.obj.bak", "older"}}},
        // The result could not take the empty file's place: the error says where the last one
        // is.
        DiskCase{"FailedCommitSaysWhereTheLastResultIs",
                 false,
                 "rename",
                 4,
                 4,
                 EIO,
                 "cannot replace ai_fixed.obj" + kIO +
                     "; ai_fixed.obj is now empty; the last result is kept in ai_fixed.obj.bak",
                 {{"ai_fixed.obj", ""}, {"ai_fixed.obj.bak", "old"}}},
        DiskCase{"FailedSyncLeavesItEmpty",
                 false,
                 "seal",
                 2,
                 2,
                 EIO,
                 "cannot write ai_fixed.obj" + kIO +
                     "; ai_fixed.obj is now empty; the last result is kept in ai_fixed.obj.bak",
                 {{"ai_fixed.obj", ""}, {"ai_fixed.obj.bak", "old"}}},
        DiskCase{"FailedFolderSyncSaysTheResultMayNotLast",
                 false,
                 "sync",
                 2,
                 2,
                 EIO,
                 "cannot sync the folder of ai_fixed.obj" + kIO +
                     "; the new ai_fixed.obj may not last through a loss of power",
                 {{"ai_fixed.obj", "new"}, {"ai_fixed.obj.bak", "old"}}},
        // A folder that cannot be listed may hide what an earlier run left: nothing moves.
        DiskCase{"FolderThatCannotBeListedIsRefused",
                 false,
                 "list",
                 1,
                 1,
                 EIO,
                 "cannot list the files in the working folder" + kIO,
                 {{"ai_fixed.obj", "old"}}}),
    testing::by_name);

/// What comes just before the `nth` look at `path` or move to it: a byte appended to it, another
/// run that empties ai_fixed.obj or one that leaves its result "B" there.
enum class Between { nothing, a_change, another_run_empties, another_run_finishes };

struct StepCase {
  const char *name;
  const char *path;
  int nth;
  Between between;
  bool look_fails; ///< that look fails
  std::string err; ///< with "X" for each name's random part
  std::string fixed, backup;
  bool no_exchange = false; ///< a file system with no exchange, as FUSE or NFS
  int left = 0;             ///< files left under a name of the run's own, each named in `err`
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, DestroyNothing) {
  const StepCase &c = GetParam();
  testing::FakeDisk disk;
  // And no tables: a failed look must never pass for "nothing there".
  disk.files = {{"ai.obj", "H\r\n"}, {"ai_fixed.obj", "old"}, {"ai_fixed.obj.bak", "older"}};
  disk.exchanges = !c.no_exchange;
  int seen = 0;
  bool busy = false; // while another run takes its step
  disk.before = [&](std::string_view call, const std::string &path) {
    if (busy || path != c.path || (call != "look" && call != "rename") || ++seen != c.nth) return 0;
    busy = true;
    if (c.between == Between::a_change) disk.files[path].bytes += "!";
    if (c.between == Between::another_run_empties) RunsOutput(disk).empty();
    if (c.between == Between::another_run_finishes) RunsOutput(disk).finish("B");
    busy = false;
    return c.look_fails && call == "look" ? EACCES : 0;
  };
  EXPECT_EQ(opening_error(disk), c.err);
  EXPECT_EQ(std::count_if(
                disk.files.begin(), disk.files.end(),
                [](const auto &file) { return file.first.rfind(".part") != std::string::npos; }),
            c.left);
  EXPECT_EQ(disk.files["ai_fixed.obj"].bytes, c.fixed);
  EXPECT_EQ(disk.files["ai_fixed.obj.bak"].bytes, c.backup);
}

INSTANTIATE_TEST_SUITE_P(
    FakeDisk, Steps,
    ::testing::Values(
        // The listing's looks: by name, as opened, as a route, and after the move.
        StepCase{"ListingAsOpened", "ai.obj", 2, Between::nothing, true,
                 "cannot look at ai.obj: Permission denied", "old", "older"},
        StepCase{"ListingAsARoute", "ai.obj", 3, Between::nothing, true,
                 "cannot look at ai.obj: Permission denied", "old", "older"},
        StepCase{"ListingChangedAsTheTargetMoved", "ai.obj", 4, Between::a_change, false,
                 "ai.obj changed as ai_fixed.obj was moved aside; both were put back as they were",
                 "old", "older"},
        // A look refused for a folder's permissions is no sign that nothing is there; the second
        // look at the output is where it is examined, not followed.
        StepCase{"Output", "ai_fixed.obj", 1, Between::nothing, true,
                 "cannot look at ai_fixed.obj: Permission denied", "old", "older"},
        StepCase{"OutputExamined", "ai_fixed.obj", 2, Between::nothing, true,
                 "cannot replace ai_fixed.obj: Permission denied", "old", "older"},
        StepCase{"Table", "vars/fetch_id.txt", 1, Between::nothing, true,
                 "cannot look at vars/fetch_id.txt: Permission denied", "old", "older"},
        StepCase{"Backup", "ai_fixed.obj.bak", 1, Between::nothing, true,
                 "cannot look at ai_fixed.obj.bak: Permission denied", "old", "older"},
        // After the move: both files go back, as the run cannot tell whether the table reaches
        // them.
        StepCase{"LookFailsAfterTheMove", "vars/fetch_id.txt", 2, Between::nothing, true,
                 "cannot look at vars/fetch_id.txt: Permission denied", "old", "older"},
        // Its result is no more replaced by the put-back than by the run's moves.
        StepCase{"AnotherRunFinishesBeforeThePutBack", "vars/fetch_id.txt", 2,
                 Between::another_run_finishes, true,
                 "cannot put back ai_fixed.obj.bak: File exists; the older ai_fixed.obj.bak is "
                 "kept as ai_fixed.obj.bak.X.part; ai_fixed.obj.bak holds what another program "
                 "wrote to ai_fixed.obj",
                 "old", "B", false, 1},
        // Between the move aside and the move to the free name, with no exchange (the fourth try
        // of a look or a rename of it): the name is taken, never replaced, and what stood there is
        // named.
        StepCase{"AnotherRunFinishesBetweenTheMoves", "ai_fixed.obj", 4,
                 Between::another_run_finishes, false,
                 "cannot replace ai_fixed.obj: File exists; ai_fixed.obj.X.part holds what "
                 "ai_fixed.obj held",
                 "B", "older", true, 1},
        // After this run examined ai_fixed.obj, before it moves it: the file it displaces is
        // the other run's empty one, which may not replace the other's backup.
        StepCase{"AnotherRunEmptiesAfterTheLook", "ai_fixed.obj.bak", 1,
                 Between::another_run_empties, false, "", "", "old"}),
    testing::by_name);

using File = testing::FakeDisk::File;
const File kTable("\tfunc_call\t0x0105\tOpenGate\r\n");

/// A folder where a route leads from a run's input to its output or backup: the run refuses it
/// before anything changes, or puts everything back once the route shows.
struct RouteCase {
  const char *name;
  std::map<std::string, File> files;
  std::string err;
};

class Routes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routes, AreRefusedWithNothingChanged) {
  const RouteCase &c = GetParam();
  testing::FakeDisk disk;
  disk.files = c.files;
  disk.files["ai.obj"] = "H\r\n";
  const Folder before = held(disk);
  EXPECT_EQ(opening_error(disk), c.err);
  EXPECT_EQ(held(disk), before);
}

std::string put_back(const std::string &input) {
  return input + " changed as ai_fixed.obj was moved aside, so it reaches ai_fixed.obj or "
                 "ai_fixed.obj.bak by a route that cannot be seen; both were put back as they were";
}

INSTANTIATE_TEST_SUITE_P(
    FakeDisk, Routes,
    ::testing::Values(RouteCase{"OutputIsASymbolicLinkToATable",
                                {{"vars/function.txt", kTable},
                                 {"ai_fixed.obj", File::link_to("vars/function.txt")}},
                                "ai_fixed.obj is the same file as vars/function.txt"},
                      RouteCase{"OutputIsAHardLinkToATable",
                                {{"vars/function.txt", kTable}, {"ai_fixed.obj", kTable}},
                                "ai_fixed.obj is the same file as vars/function.txt"},
                      RouteCase{"TableLinksToTheOutputBeforeItExists",
                                {{"vars/handler.txt", File::link_to("ai_fixed.obj")}},
                                put_back("vars/handler.txt")},
                      RouteCase{"TableLinksThroughALinkToTheOutput",
                                {{"vars/handler.txt", File::link_to("link")},
                                 {"link", File::link_to("ai_fixed.obj")}},
                                put_back("vars/handler.txt")},
                      RouteCase{"OutputLinksToAMissingTable",
                                {{"ai_fixed.obj", File::link_to("vars/handler.txt")}},
                                "cannot replace ai_fixed.obj: a symbolic link"},
                      RouteCase{"BackupThatIsALinkIsRefused",
                                {{"ai_fixed.obj", "old"},
                                 {"ai_fixed.obj.bak", File::link_to("elsewhere")}},
                                "cannot replace ai_fixed.obj.bak: a symbolic link"}),
    testing::by_name);

} // namespace
} // namespace tarvello
