/*
 * Gives each end-to-end test its own temporary folder and runs the tool there through the shell,
 * feeding answers on stdin. It returns the exit status, stdout and stderr, normalised so one
 * expectation fits both a native build and a Windows build run under a wrapper. ScratchDir makes
 * the folder and writes the inputs. run_tool keeps its console files in a sibling ".console"
 * folder and removes them once read. The text helpers build CRLF listings, the expected screen and
 * each platform's wording of a message.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

namespace tarvello::testing {

namespace fs = std::filesystem;

// Random names are drawn until create_directory reports a folder it made itself, so a folder that
// already exists is never reused.
ScratchDir::ScratchDir() {
  std::random_device seed;
  const auto base = fs::temp_directory_path();
  do {
    path_ = base / ("tarvello-test-" + std::to_string(seed()));
  } while (!fs::create_directory(path_));
}

ScratchDir::~ScratchDir() {
  // A failing test's folder is left in place for inspection and its path printed.
  if (::testing::Test::HasFailure()) {
    std::cerr << "kept the failing test's files in " << path_.string() << '\n';
    return;
  }
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  // The mount point a second route's setup made beside it, whether or not the mount then came:
  // only if empty, so a mount left in place is never walked into.
  fs::remove(path_.string() + ".route", ignored);
}

void ScratchDir::write(const std::string &name, const std::string &bytes) const {
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  // Binary mode, so CR LF and other bytes reach the file exactly as given.
  std::ofstream(file, std::ios::binary) << bytes;
}

namespace {
std::string read_file(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string quoted(const fs::path &path) { return "\"" + path.string() + "\""; }

int exit_status(const fs::path &file) {
  const std::string text = read_file(file);
  // An empty status file, meaning the shell never wrote one, gives -1, which no expected status
  // equals.
  return text.empty() ? -1 : std::stoi(text);
}

/// `text` with each `from` as `to`: a Windows console writes each LF of stdout as CR LF, and
/// Windows writes the tables' paths with "\\"; the rest of the text is the same.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  // Each search resumes after the text just inserted, so the inserted text is not searched again.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
} // namespace

std::string ScratchDir::read(const std::string &name) const { return read_file(path_ / name); }

void Expected::check(const ScratchDir &dir, const std::string &name) const {
  switch (kind_) {
  case Kind::bytes: EXPECT_EQ(dir.read(name), bytes_) << name; break;
  case Kind::absent: EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / name))) << name; break;
  case Kind::not_checked: break;
  }
}

int new_files_left(const ScratchDir &dir) {
  // grep -c prints 0 when no leftover ".part" file of ai_fixed.obj remains, so stoi always gets a
  // number.
  return std::stoi(output_of(dir, "ls -A | grep -c '^ai_fixed\\.obj\\..*\\.part$'"));
}

void ScratchDir::write_tables(const std::string &function, const std::string &handler,
                              const std::string &push_event, const std::string &fetch_id) const {
  write("vars/function.txt", function);
  write("vars/handler.txt", handler);
  write("vars/push_event.txt", push_event);
  write("vars/fetch_id.txt", fetch_id);
}

/// `program` as the tested build's programs start: under TARVELLO_EXE_WRAPPER, such as wine, where
/// it is set.
static std::string wrapped(const std::string &program) {
  const char *wrapper = std::getenv("TARVELLO_EXE_WRAPPER");
  return (wrapper != nullptr ? std::string(wrapper) + " " : "") + program;
}

std::string tool_command() {
  const char *exe = std::getenv("TARVELLO_EXE"); // another build, such as tarvello.exe
  return wrapped(quoted(exe != nullptr ? exe : TARVELLO_EXE));
}

ToolRun run_tool(const ScratchDir &dir, const std::string &answers, const Shell &shell) {
  // The console files live beside the dir, so the tool's folder holds only its own files.
  const fs::path console = dir.path().string() + ".console";
  fs::create_directories(console);
  std::ofstream(console / "stdin", std::ios::binary) << answers;
  const std::string out = quoted(console / "stdout");
  // A shell.output starting with "|" pipes the whole brace group, placed after it, and its end is
  // sent to the stdout file; the status is still written inside the group, so it is the tool's.
  const bool piped = shell.output.rfind('|', 0) == 0;
  // shell.setup runs in the tool's folder before the tool; an empty input, error or output field
  // falls back to the console files.
  const std::string command =
      "cd " + quoted(dir.path()) + " && { " + shell.setup + " " + shell.wrapper + " " +
      (shell.program.empty() ? tool_command() : wrapped(shell.program)) + " " + shell.args + " " +
      (shell.input.empty() ? "<" + quoted(console / "stdin") : shell.input) + " " +
      (shell.error.empty() ? "2>" + quoted(console / "stderr") : shell.error) + " " +
      (shell.output.empty() ? ">" + out
       : piped              ? ""
                            : shell.output) +
      "; echo $? >" + quoted(console / "status") + "; }" +
      (piped ? " " + shell.output + " >" + out : "");
  std::system(command.c_str());
  ToolRun run;
  run.status = exit_status(console / "status");
  run.out = read_file(console / "stdout");
  // A Windows console writes CR LF for LF and paths with backslashes; both are turned back so one
  // expectation serves both builds.
  if (windows_build()) {
    run.out = replaced(run.out, "\r\n", "\n");
  }
  run.raw_err = read_file(console / "stderr");
  run.err = windows_build() ? replaced(replaced(run.raw_err, "\r\n", "\n"), "vars\\", "vars/")
                            : run.raw_err;
  // The last "the result holds" summary is moved into held, so err keeps only the warnings before
  // it.
  if (const std::size_t at = run.err.rfind("tarvello: the result holds ");
      at != std::string::npos) {
    run.held = run.err.substr(at);
    run.err.erase(at);
  }
  std::error_code ignored;
  fs::remove_all(console, ignored);
  return run;
}

std::string output_of(const ScratchDir &dir, const std::string &command) {
  std::string printed;
  // If popen fails, the result is empty.
  if (FILE *pipe = popen(("cd " + quoted(dir.path()) + " && " + command).c_str(), "r")) {
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) printed += static_cast<char>(c);
    pclose(pipe);
  }
  return printed;
}

void expect_printed(const ScratchDir &dir, const std::vector<Printed> &checks) {
  for (const Printed &check : checks)
    EXPECT_EQ(output_of(dir, check.command), check.output) << check.command;
}

bool windows_build() { return std::getenv("TARVELLO_EXE_WRAPPER") != nullptr; }

std::string cause(const std::string &posix, const std::string &windows) {
  return windows_build() ? windows : posix;
}

std::string in_folder(std::string text, const ScratchDir &dir) {
  const std::size_t at = text.find("<folder>");
  // Only the first "<folder>" is replaced; 8 is its length.
  return at == std::string::npos ? text : text.replace(at, 8, folder_as_written(dir));
}

std::string folder_as_written(const ScratchDir &dir) {
  // wine's drive Z: is the whole file system
  return windows_build() ? replaced("Z:" + dir.path().string(), "/", "\\") : dir.path().string();
}

std::string crlf(const std::vector<std::string> &lines) {
  std::string text;
  for (const auto &line : lines) {
    text += line + "\r\n";
  }
  return text;
}

std::string listing_of(std::size_t count, const std::string &line) {
  std::string text = "H\r\n";
  for (std::size_t i = 0; i < count; ++i) {
    text += line + "\r\n";
  }
  return text;
}

std::string screen_after(int passes) {
  // TARVELLO_VERSION is joined to the literal at compile time; the prompts end without a line
  // break, as the answers come from a file.
  std::string text =
      "Tarvello v" TARVELLO_VERSION "\n"
      "Renumbers labels and strings and fixes references, from ai.obj to ai_fixed.obj\n"
      "\n"
      "Start writing from entry (Lxx): Start writing from entry (Sxx): ";
  for (int i = 1; i <= passes; ++i) {
    // Each progress line ends with a space before its LF, as the tool prints it.
    text += "line " + std::to_string(i) + " done \n";
  }
  return text;
}

} // namespace tarvello::testing
