// The output file's steps, two runs' steps taken in turn, as a folder with no locks lets them run:
// each step acts on the very file it looked at, so no result is lost whatever the order.
#include "io/output_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace tarvello {
namespace {

namespace fs = std::filesystem;

/// Works in `folder` while it lasts, however the test ends.
struct InFolder {
  explicit InFolder(const fs::path &folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before); }
  const fs::path before = fs::current_path();
};

/// A run's output file in the working folder, as a run keeps it.
struct RunsOutput {
  std::ostringstream warnings;
  OutputFile file{"ai_fixed.obj", "ai_fixed.obj.bak", warnings};

  void empty() {
    file.empty_target(platform::examine_name("ai_fixed.obj"));
    file.settle();
  }
  void finish(const std::string &result) {
    file.start();
    file.write(result);
    file.commit(platform::examine_name("ai_fixed.obj"));
  }
};

// A empties ai_fixed.obj and waits at its questions; B starts and finds it empty; A finishes, then
// B: A's result is kept in the backup, not replaced by B's empty file.
TEST(OutputFile, TwoRunsInTurnLoseNoResult) {
  const testing::ScratchDir dir;
  const InFolder in(dir.path());
  dir.write("ai_fixed.obj", "old");
  RunsOutput a, b;
  a.empty();
  b.empty();
  EXPECT_EQ(dir.read("ai_fixed.obj.bak"), "old");
  a.finish("A");
  EXPECT_EQ(dir.read("ai_fixed.obj"), "A");
  b.finish("B");
  EXPECT_EQ(dir.read("ai_fixed.obj"), "B");
  EXPECT_EQ(dir.read("ai_fixed.obj.bak"), "A");
  EXPECT_EQ(b.warnings.str(), "tarvello: warning: ai_fixed.obj was written by another program "
                              "during the run; what it held is kept in ai_fixed.obj.bak\n");
  EXPECT_EQ(testing::new_files_left(dir), 0);
}

} // namespace
} // namespace tarvello
