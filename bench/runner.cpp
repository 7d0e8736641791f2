// Generates the benchmark workloads, runs the tool on each several times,
// alternating with the floor of that workload (the least any rewriter must
// do), and prints median wall times, their ratio, throughput and peak memory.
// POSIX only.
#include "floor.h"
#include "workload.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tarvello::bench::Floor;
using tarvello::bench::Workload;

namespace {

// Wall time of one run, and the child's peak resident size from wait4, which Linux reports in KiB.
struct Sample {
  double seconds;
  long peak_kib;
};

[[noreturn]] void fail(const std::string &what) {
  std::perror(what.c_str());
  std::exit(1);
}

/// Runs `child` in a new process in `dir`, answers on stdin and stdout to a
/// file, and times it to its end.
template <typename Child> Sample run_once(const fs::path &dir, Child child) {
  // The clock starts before fork, so process creation, and exec for the tool, count toward the
  // time.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    const int in = open("answers.txt", O_RDONLY);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
      _exit(127);
    }
    // child returns only if it could not run, as when execl fails; the exit status 127 then makes
    // the parent report a failed run.
    child();
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) {
    fail("wait4");
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a run failed in %s\n", dir.c_str());
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

// Sorts its own copy and takes the upper middle. The run counts of 21 and 3 are odd, so this is
// the true median, such as the 11th of 21.
double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Counts each line that holds any of the four reference triggers, the header included. In a
// generated listing neither the header nor the push_int line after a pair holds one, so this
// matches the floor's lookup count.
long count_lookups(const fs::path &listing) {
  std::ifstream in(listing, std::ios::binary);
  long count = 0;
  for (std::string line; std::getline(in, line);) {
    count += line.find("func_call") != std::string::npos ||
             line.find("handler ") != std::string::npos ||
             line.find("push_event\t//") != std::string::npos ||
             line.find("fetch_i\t//") != std::string::npos;
  }
  return count;
}

void measure(const std::string &tool, const fs::path &root, const Workload &w, int runs) {
  const fs::path dir = root / w.name;
  fs::create_directories(dir);
  tarvello::bench::generate(w, dir);
  // The two answers typed at the tool's prompts.
  std::ofstream(dir / "answers.txt") << "100\n50\n";
  const double megabytes = static_cast<double>(fs::file_size(dir / "ai.obj")) / 1e6;
  const long lookups = count_lookups(dir / "ai.obj");
  // Progress lines are part of the floor only when the listing has no references, as for W2 and
  // W3, whose reference share is 0.
  const Floor floor = tarvello::bench::floor_of(dir, lookups == 0);
  std::vector<double> tool_times;
  std::vector<double> floor_times;
  std::vector<double>
      ratios; // of each pair of runs, so a machine that slows for a while shifts both
  long peak = 0;
  // Tool and floor runs alternate, and peak memory is taken from the tool runs only.
  for (int i = 0; i < runs; ++i) {
    const Sample s =
        run_once(dir, [&] { execl(tool.c_str(), tool.c_str(), static_cast<char *>(nullptr)); });
    tool_times.push_back(s.seconds);
    peak = std::max(peak, s.peak_kib);
    floor_times.push_back(run_once(dir, [&] {
                            tarvello::bench::run_floor(floor, dir);
                            // _exit keeps the forked copy from returning into this loop and from
                            // running the parent's exit handlers.
                            _exit(0);
                          }).seconds);
    ratios.push_back(tool_times.back() / floor_times.back());
  }
  const double tool_s = median(tool_times);
  const double floor_s = median(floor_times);
  // Throughput uses the tool's median time, and peak KiB divided by 1024 gives MiB.
  std::printf("| %-3s | %10ld | %7.1f | %8.3f | %8.3f | %10.2f | %10.0f | %9.0f | %8.1f |\n",
              w.name.c_str(), w.lines, megabytes, tool_s, floor_s, median(ratios),
              static_cast<double>(w.lines) / tool_s, static_cast<double>(lookups) / tool_s,
              static_cast<double>(peak) / 1024.0);
  std::fflush(stdout);
  // Only the listing and the runs' outputs are removed; the tables under vars stay in the scratch
  // folder.
  for (const char *name :
       {"ai.obj", "ai_fixed.obj", "ai_fixed.obj.bak", "stdout.txt", "floor.txt"}) {
    fs::remove(dir / name);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarvello-bench TOOL SCRATCH_DIR\n");
    return 2;
  }
  const std::string tool = fs::absolute(argv[1]).string();
  const fs::path root = argv[2];
  std::printf(
      "| run | lines      | MB      | tool s   | floor s  | tool/floor | lines/s    | lookups/s | "
      "peak MiB |\n"
      "|-----|------------|---------|----------|----------|------------|------------|-----------|--"
      "--"
      "------|\n");
  // W3 is ten times the size of W2, so it gets 3 runs rather than 21.
  measure(tool, root, Workload{"W1", 200000, 0.24}, 21);
  measure(tool, root, Workload{"W2", 2000000, 0.0}, 21);
  measure(tool, root, Workload{"W3", 20000000, 0.0}, 3);
  return 0;
}
