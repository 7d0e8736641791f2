// Whole runs in a misbehaving environment: links, closed descriptors, signals,
// FIFOs and failing calls, the last injected with strace. POSIX only.
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace tarvello {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::kAbsent;
using testing::kNotChecked;
using testing::listing_of;
using testing::Printed;
using testing::run_tool;
using testing::ScratchDir;
using testing::sh;
using testing::Shell;

const std::string kCall = "\tfunc_call\t0x0001\tOpenGate";
const std::string kCallFixed = "\tfunc_call\t0x0105\tOpenGate";
/// A listing of one label entry, and what a run with labels 10 and strings 5 makes of it.
const std::string kL1 = crlf({"H", "L1"});
const std::string kL11 = crlf({"H", "L11", ""});
/// A listing long enough to be stopped while its result is written.
const std::string kLong = listing_of(40000, "\tadd");
/// A folder path of over 400 characters, for a message that must name it whole.
const std::string kLongPath = std::string(200, 'a') + "/" + std::string(200, 'b');

/// A run in a folder of the listing, tables that hold kCallFixed and what `shell` sets up.
struct EnvironmentCase {
  const char *name;
  std::string listing;
  Shell shell;
  int status;
  std::string err;
  testing::Expected fixed; ///< ai_fixed.obj afterwards
  std::vector<Printed> then{};
  int new_files_left = 0; ///< only SIGKILL leaves the run's new file
};

/// stderr without the note strace makes of each path it resolves, and the
/// shell's own word on a command that a signal ended; "X" for a name's random part.
std::string without_strace_notes(const std::string &err) {
  static const std::regex notes(
      "^(strace: .*|Real-time signal .*|Terminated|Quit|Killed|Aborted|Hangup)\n",
      std::regex::multiline);
  return std::regex_replace(std::regex_replace(err, notes, ""), std::regex("\\.[0-9a-f]{16}\\."),
                            ".X.");
}

class Environment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(Environment, KeepsEveryPromise) {
  const EnvironmentCase &c = GetParam();
  const ScratchDir dir;
  dir.write("ai.obj", c.listing);
  dir.write_tables(crlf({kCallFixed}));
  const auto run = run_tool(dir, "10 5\n", c.shell);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(without_strace_notes(run.err), testing::in_folder(c.err, dir));
  EXPECT_EQ(dir.read("ai.obj"), c.listing);
  EXPECT_EQ(dir.read("vars/function.txt"), crlf({kCallFixed}));
  c.fixed.check(dir, "ai_fixed.obj");
  EXPECT_EQ(testing::new_files_left(dir), c.new_files_left);
  testing::expect_printed(dir, c.then);
}

/// strace as the tool's wrapper, injecting `fault` into calls, or only into
/// those on `file` when one is named. LeakSanitizer cannot run under ptrace;
/// the other sanitizers still do.
std::string strace(const std::string &fault, const std::string &file = "") {
  return "ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null " +
         (file.empty() ? "" : "-P " + file + " ") + "-e inject=" + fault;
}

/// The error of a run that found `input` changed as ai_fixed.obj was moved, and put both files
/// back.
std::string put_back_error(const std::string &input) {
  return "tarvello: " + input +
         " changed as ai_fixed.obj was moved aside, so it reaches ai_fixed.obj or ai_fixed.obj.bak "
         "by a route that cannot be seen; both were put back as they were\n";
}

/// An old result, "old", in ai_fixed.obj before the run.
const std::string kOld = "printf old >ai_fixed.obj;";
/// The old result, moved aside whole.
const Printed kOldKept{"cat ai_fixed.obj.bak", "old"};

/// A run in which the system call `fault` fails, on `file` only where one is named.
Shell failing(const std::string &fault, const std::string &file = "") {
  return sh().under(strace(fault, file));
}

/// The same over an old ai_fixed.obj.
Shell over_old_failing(const std::string &fault, const std::string &file = "") {
  return sh(kOld).under(strace(fault, file));
}

/// A run over an old ai_fixed.obj that `signal` stops mid-run, at its fourth
/// write to the screen: the first block of progress lines, after the banner and
/// both prompts, when the new file is being written.
Shell stopped_by(const std::string &signal) {
  return sh(kOld + "ulimit -c 0;")
      .out(">screen.txt")
      .under(strace("write:signal=" + signal + ":when=4", "screen.txt"));
}

/// The same where the folder can hold no unnamed file, so the new file has a name mid-run.
Shell stopped_in_named_file(const std::string &signal) {
  Shell shell = stopped_by(signal);
  return shell.under(shell.wrapper + " -P . -e inject=openat:error=EOPNOTSUPP:when=3..5+2");
}

/// A run with `name` renamed `other`, and named back after it.
Shell renamed(const std::string &name, const std::string &other) {
  return sh("mv " + name + " " + other + ";")
      .under("sh -c '\"$0\" \"$@\"; s=$?; mv " + other + " " + name + "; exit $s'");
}

/// An old result and an older backup.
const std::string kOlder = kOld + "printf older >ai_fixed.obj.bak;";

/// A run over kOlder that `signal` stops at its `nth` rename, at the start before the banner.
Shell moving(int nth, const std::string &signal) {
  return sh(kOlder).under(strace("renameat2:signal=" + signal + ":when=" + std::to_string(nth)));
}

/// What loads a library of the tests' ahead of the tool, as the sanitizers allow it.
const std::string kPreload = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=";

const std::string kEmptied = "; ai_fixed.obj is now empty\n";

INSTANTIATE_TEST_SUITE_P(
    Posix, Environment,
    ::testing::Values(
        // Longer than a block, so a listing read as standard input would still hold answers.
        EnvironmentCase{"StdinClosed", listing_of(25000, "7"), sh().in("<&-"), 1,
                        "tarvello: standard input ended before a number was given" + kEmptied,
                        kNotChecked},
        EnvironmentCase{"StdinAndStdoutClosed", "H\r\nL1", sh().in("<&-").out(">&-"), 1,
                        "tarvello: cannot write standard output: Bad file descriptor" + kEmptied,
                        ""},
        EnvironmentCase{"StdinFailsToRead", "H\r\nL1", sh("mkdir dir;").in("<dir"), 1,
                        "tarvello: cannot read standard input: Is a directory" + kEmptied,
                        kNotChecked},
        EnvironmentCase{"PipeClosedEarly", listing_of(20000, "L1"), sh().out("| head -c 1"), 1,
                        "tarvello: cannot write standard output: Broken pipe" + kEmptied,
                        kNotChecked},
        EnvironmentCase{"FileSizeLimit", listing_of(200, std::string(500, 'x')), sh("ulimit -f 8;"),
                        1, "tarvello: cannot write ai_fixed.obj: File too large" + kEmptied,
                        kNotChecked},
        EnvironmentCase{"FifoTableMisses", crlf({"H", "\thandler 0x03 OnOpen"}),
                        sh("rm vars/handler.txt && mkfifo vars/handler.txt;").under("timeout 20"),
                        0,
                        "tarvello: warning: vars/handler.txt: not a regular file\n"
                        "tarvello: warning: vars/handler.txt: 1 reference line was kept, as the "
                        "table cannot be read (not a regular file): ai.obj:2\n",
                        crlf({"H", "\thandler 0x03 OnOpen", ""})},
        // Answers typed at a terminal, the output and errors sent to files: no prompt in the
        // errors.
        EnvironmentCase{
            "PromptsAtATerminalStayOutOfAFileOfErrors",
            kL1,
            sh().by("timeout 20 script -qec \"'" TARVELLO_EXE "' >out.txt 2>err.txt\" /dev/null"),
            0,
            "",
            kL11,
            {{"cat err.txt", "tarvello: the result holds label entries L11 to L11 and no string "
                             "entries; a listing to follow starts at L12\n"},
             {"grep -c '(Sxx): line 1 done' out.txt", "1\n"}}},
        // Another run holds the folder: this one ends before it looks at anything.
        EnvironmentCase{
            "SecondRunInTheFolderEndsAtOnce", "H\r\n", sh(kOld).under("flock -n ."), 1,
            "tarvello: another program is working in <folder> (another run, or one that locked the "
            "folder); let it end first\n",
            "old"},
        // Another run puts its result in place while this one waits for its answers: kept.
        // After the report's other warnings, as it ends the report.
        EnvironmentCase{"ResultOfAnotherRunIsKept",
                        crlf({"H", "L1", "\tfunc_call\t0x1\tNone"}),
                        sh("(i=0; until [ -e ai_fixed.obj ] || [ $i -gt 999999 ]; do "
                           "i=$((i+1)); done; printf theirs >r && mv r ai_fixed.obj; "
                           "echo 10 5) |")
                            .in(" "),
                        0,
                        "tarvello: warning: vars/function.txt: 1 reference line found no match "
                        "and was kept: \"ne\" at ai.obj:3\ntarvello: warning: ai_fixed.obj was "
                        "written by another program during the run; what it held is kept in "
                        "ai_fixed.obj.bak\n",
                        crlf({"H", "L11", "\tfunc_call\t0x1\tNone", ""}),
                        {{"cat ai_fixed.obj.bak", "theirs"}}},
        // What the run prints would be lost with the backup, which the run replaces.
        EnvironmentCase{"StderrIntoTheBackupIsRefused",
                        "H\r\n",
                        sh(kOld + "printf older >ai_fixed.obj.bak;")
                            .errs("2>>ai_fixed.obj.bak")
                            .out(">screen.txt"),
                        1,
                        "",
                        "old",
                        {{"cat ai_fixed.obj.bak", "older"},
                         {"cat screen.txt",
                          "tarvello: standard error is the same file as ai_fixed.obj.bak\n"}}},
        // The output becomes a link to the listing while its replacement is held up.
        EnvironmentCase{"OutputSwappedForALinkIsReplacedNotFollowed", "H\r\n",
                        sh(kOld + "(sleep 0.5; ln -sf ai.obj ai_fixed.obj) &")
                            .under(strace("renameat2:delay_enter=2000000:when=1")),
                        0, "", "H\r\n\r\n"},
        // A FIFO named as the argument is never opened to see whether it holds answers.
        EnvironmentCase{"FifoArgumentIsRefusedUnopened", "H\r\n",
                        sh("mkfifo f1;").with_args("f1").under("timeout 20"), 1,
                        "tarvello: f1: the listing is always ai.obj; give its folder instead\n",
                        kAbsent},
        EnvironmentCase{"FifoOutputIsRefusedUnopened",
                        "H\r\n",
                        sh("mkfifo ai_fixed.obj;").under("timeout 20"),
                        1,
                        "tarvello: cannot replace ai_fixed.obj: not a regular file\n",
                        kNotChecked,
                        {{"test -p ai_fixed.obj && echo fifo", "fifo\n"}}},
        EnvironmentCase{
            "AnswersThatAreTheOutputAreRefused", "H\r\n",
            sh("echo 10 5 >answers.txt && ln answers.txt ai_fixed.obj;").in("<answers.txt"), 1,
            "tarvello: standard input is the same file as ai_fixed.obj\n", "10 5\n"},
        // The report follows the last progress line where both go to one file.
        EnvironmentCase{"ReportFollowsTheProgress",
                        crlf({"H", "\tfunc_call\t0x1\tNone"}),
                        sh().out(">>screen.txt").errs("2>>screen.txt"),
                        0,
                        "",
                        crlf({"H", "\tfunc_call\t0x1\tNone", ""}),
                        {{"tail -n 3 screen.txt",
                          "line 2 done \ntarvello: warning: vars/function.txt: 1 reference line "
                          "found no match and was kept: \"ne\" at ai.obj:2\ntarvello: the result "
                          "holds no label entries and no string entries\n"}}},
        // All but the set-user-ID bit, which would pass a superuser's rights on.
        EnvironmentCase{"ModeIsCarriedOver",
                        "H\r\n",
                        sh(kOld + "chmod 4640 ai_fixed.obj;"),
                        0,
                        "",
                        "H\r\n\r\n",
                        {{"stat -c %a ai_fixed.obj", "640\n"}}},
        // Names that differ in case alone, which the Windows build would take.
        EnvironmentCase{"ListingNamedInOtherCase", "H\r\n", renamed("ai.obj", "AI.OBJ"), 1,
                        "tarvello: cannot read ai.obj in <folder>: No such file or directory "
                        "(there is an AI.OBJ: its name differs in case)\n",
                        kAbsent},
        EnvironmentCase{"TablesFolderNamedInOtherCase", "H\r\n", renamed("vars", "Vars"), 0,
                        "tarvello: warning: no folder vars in <folder>, so every reference line "
                        "is kept (there is a Vars: its name differs in case)\n",
                        "H\r\n\r\n"},
        // Run where the kit was unzipped, or given the tables' folder: the folder to give instead.
        EnvironmentCase{"KitFolderNamesItsExample", "H\r\n",
                        sh("mkdir -p kit/example && cp ai.obj kit/example && cd kit &&"), 1,
                        "tarvello: cannot read ai.obj in <folder>/kit: No such file or directory "
                        "(the folder example here holds one: give that folder)\n",
                        kAbsent},
        EnvironmentCase{"TablesFolderGivenNamesTheOneAbove", "H\r\n", sh().with_args("vars"), 1,
                        "tarvello: cannot read ai.obj in <folder>/vars: No such file or directory "
                        "(this is the tables' folder: give the folder above it)\n",
                        kAbsent},
        // Read as answers, its first line would be refused only after the move.
        EnvironmentCase{"AnswersFromTheListing", "H\r\n", sh(kOld).in("<ai.obj"), 1,
                        "tarvello: standard input is the same file as ai.obj\n", "old"},
        EnvironmentCase{"StdoutAppendsToTheListing", "H\r\n", sh().out(">>ai.obj"), 1,
                        "tarvello: standard output is the same file as ai.obj\n", kAbsent},
        // ">ai.obj" empties the listing before the tool starts: the error says so.
        EnvironmentCase{"StdoutEmptiedTheListing", "", sh().out(">ai.obj"), 1,
                        "tarvello: standard output is the same file as ai.obj; the redirection "
                        "emptied ai.obj before the tool started\n",
                        kAbsent},
        EnvironmentCase{
            "StderrIsATable",
            "H\r\n",
            sh().errs("2>vars/handler.txt").out(">screen.txt"),
            1,
            "",
            kAbsent,
            {{"cat screen.txt", "tarvello: standard error is the same file as vars/handler.txt\n"},
             {"cat vars/handler.txt", ""}}},
        // With both console streams in a table, the error goes nowhere rather than into it.
        EnvironmentCase{"BothStreamsAreATable",
                        "H\r\n",
                        sh("printf 'kept\\r\\n' >vars/handler.txt;")
                            .out(">>vars/handler.txt")
                            .errs("2>>vars/handler.txt"),
                        1,
                        "",
                        kAbsent,
                        {{"cat vars/handler.txt", "kept\r\n"}}},
        // The names a new file took from the process number, planted ahead of the run.
        EnvironmentCase{"PlantedNamesAreNoHindrance",
                        kL1,
                        sh().under("sh -c 'touch ai_fixed.obj.$$.part; for n in $(seq 99); "
                                   "do touch ai_fixed.obj.$$-$n.part; done; exec \"$0\"'"),
                        0,
                        "",
                        kL11,
                        {},
                        100},
        // Another program appends a line while the run waits at the table check.
        EnvironmentCase{
            "ListingThatGrowsIsRefused", crlf({"H", "L1", "L2"}),
            sh("printf 'H\\r\\nL1\\r\\n' >ai.obj; (sleep 0.5; printf 'L2\\r\\n' "
               ">>ai.obj) &")
                .under(strace("openat:delay_enter=2000000:when=1", "vars/function.txt")),
            1, "tarvello: ai.obj changed while it was read" + kEmptied, ""},
        // Saved anew by a rename, as editors save, to the same size, while the run waits.
        EnvironmentCase{
            "ListingSavedAnewIsRefused", crlf({"H", "L2"}),
            sh("printf 'H\\r\\nL1\\r\\n' >ai.obj; (sleep 0.5; printf "
               "'H\\r\\nL2\\r\\n' >new && mv new ai.obj) &")
                .under(strace("openat:delay_enter=2000000:when=1", "vars/function.txt")),
            1, "tarvello: ai.obj changed while it was read" + kEmptied, ""},
        // The new file takes no access list from its folder that the old one had not.
        EnvironmentCase{"FoldersDefaultAccessListIsNotTaken",
                        "H\r\n",
                        sh(kOld + "chmod 600 ai_fixed.obj && setfacl -d -m u:nobody:rw . && "),
                        0,
                        "",
                        "H\r\n\r\n",
                        {{"getfacl -cp ai_fixed.obj", "user::rw-\ngroup::---\nother::---\n\n"}}},
        // A new file is made for this user alone, and widened only when whole; what strace
        // writes stays in the scratch folder, never a name shared with other users.
        EnvironmentCase{"NewFileIsOwnerOnly",
                        kL1,
                        sh("umask 000;")
                            .under("ASAN_OPTIONS=detect_leaks=0 strace -qq -o made.txt "
                                   "-e trace=openat,open,creat"),
                        0,
                        "",
                        kL11,
                        {{"grep -E 'O_CREAT|O_TMPFILE' made.txt | grep -c ', 0600) = '", "2\n"},
                         {"grep -E 'O_CREAT|O_TMPFILE' made.txt | grep -vc ', 0600) = '", "0\n"},
                         {"stat -c %a ai_fixed.obj", "666\n"}}},
        // An access list and an extended attribute come through a run.
        EnvironmentCase{"AccessListAndAttributesAreKept",
                        "H\r\n",
                        sh(kOld + "chmod 640 ai_fixed.obj && setfacl -m u:nobody:rw ai_fixed.obj "
                                  "&& setfattr -n user.note -v kept ai_fixed.obj && "),
                        0,
                        "",
                        "H\r\n\r\n",
                        {{"getfacl -cp ai_fixed.obj",
                          "user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"},
                         {"getfattr --only-values -n user.note ai_fixed.obj", "kept"}}},
        // The reader starts late, so the pipe fills and a write finds it full.
        EnvironmentCase{"NonBlockingStdoutIsWaitedOn", listing_of(30000, "\tadd"),
                        sh().under(TARVELLO_NONBLOCKING).out("| (sleep 1; cat)"), 0, "",
                        listing_of(30000, "\tadd") + "\r\n"},
        // The answers come late, so the first read of standard input finds nothing yet.
        EnvironmentCase{"NonBlockingStdinIsWaitedOn", kL1,
                        sh("(sleep 1; echo 10 5) |").under(TARVELLO_NONBLOCKING).in(" "), 0, "",
                        kL11},
        // With no old file, the new one has the rights that the umask leaves.
        EnvironmentCase{"NewFileFollowsTheUmask",
                        crlf({"H"}),
                        sh("umask 027;"),
                        0,
                        "",
                        crlf({"H", ""}),
                        {{"stat -c %a ai_fixed.obj", "640\n"}}},
        EnvironmentCase{"OutputLockedByAnotherProgram", "H\r\n",
                        sh(kOld).under("flock ai_fixed.obj"), 0, "", "H\r\n\r\n"},
        EnvironmentCase{"SmallStack", crlf({"H", kCall}), sh("ulimit -s 128;"), 0, "",
                        crlf({"H", kCallFixed, ""})},
        // Answers typed at a terminal while the output goes to a file: the prompts, and an answer
        // typed ahead, show on the terminal too; the file holds what it always held.
        EnvironmentCase{
            "PromptsReachThePersonWhenOutputGoesToAFile",
            kL1,
            sh().by("script -qec '" TARVELLO_EXE " >progress.txt' /dev/null").out(">terminal.txt"),
            0,
            "",
            kL11,
            {{"grep -c 'Start writing from entry (Lxx): ' terminal.txt", "1\n"},
             {"grep -c 'Start writing from entry (Sxx): 5.$' terminal.txt", "1\n"},
             {"cat progress.txt", testing::screen_after(2)}}},
        EnvironmentCase{"LongFolderIsNamedWhole", "H\r\n",
                        sh("mkdir -p " + kLongPath + " && cd " + kLongPath + " &&"), 1,
                        "tarvello: cannot read ai.obj in <folder>/" + kLongPath +
                            ": No such file or directory\n",
                        kAbsent},
        // Controls, bytes that are no UTF-8 and a mark that turns the text around; the letter
        // stays.
        EnvironmentCase{"FolderControlBytesShowAsQuestionMarks", "H\r\n",
                        sh("mkdir 'a\x1b]0;title\x07\nb\xc2\x9b"
                           "2J\xff\xfe\x9b\xe2\x80\xae\xd0\x96' && cd a?]* &&"),
                        1,
                        "tarvello: cannot read ai.obj in <folder>/a?]0;title??b?2J????\xd0\x96: No "
                        "such file or directory\n",
                        kAbsent}),
    testing::by_name);

// A system call that fails, or comes back short or interrupted.
INSTANTIATE_TEST_SUITE_P(
    PosixFailingCalls, Environment,
    ::testing::Values(
        EnvironmentCase{"ListingReadFailsMidRun", kL1, failing("read:error=EIO:when=2", "ai.obj"),
                        1, "tarvello: cannot read ai.obj: Input/output error" + kEmptied, ""},
        // A look that fails, as FUSE and NFS may, is never taken for nothing there.
        EnvironmentCase{"FailedLookIsRefused", "H\r\n",
                        over_old_failing("statx:error=EIO:when=1", "vars/handler.txt"), 1,
                        "tarvello: cannot look at vars/handler.txt: Input/output error\n", "old"},
        // As FAT through FUSE refuses, with no access lists either: the new file is held to the
        // old one all the same.
        EnvironmentCase{
            "ModesThatCannotBeChangedAreVerified",
            "H\r\n",
            over_old_failing("fsetxattr:error=EOPNOTSUPP -e inject=fchmod:error=ENOSYS"),
            0,
            "",
            "H\r\n\r\n",
            {kOldKept}},
        EnvironmentCase{"FailedAttributeReadIsRefused", "H\r\n",
                        over_old_failing("flistxattr:error=EIO:when=1", "ai_fixed.obj"), 1,
                        "tarvello: cannot keep the attributes of ai_fixed.obj: Input/output "
                        "error\n",
                        "old"},
        // The old file's access list is read twice, for the check and by the copy, then its
        // attribute.
        EnvironmentCase{"FailedReadOfOneAttributeIsRefused", "H\r\n",
                        sh(kOld + "setfattr -n user.note -v kept ai_fixed.obj && ")
                            .under(strace("fgetxattr:error=EIO:when=3", "ai_fixed.obj")),
                        1,
                        "tarvello: cannot keep the attribute user.note of ai_fixed.obj: "
                        "Input/output error\n",
                        "old"},
        EnvironmentCase{"FailedAccessListReadIsRefused", "H\r\n",
                        over_old_failing("fgetxattr:error=EIO:when=1", "ai_fixed.obj"), 1,
                        "tarvello: cannot keep the access list of ai_fixed.obj: Input/output "
                        "error\n",
                        "old"},
        // As attributes added meanwhile make the list outgrow the size first given.
        EnvironmentCase{"OutgrownAttributesAreReadAgain",
                        "H\r\n",
                        over_old_failing("fgetxattr:error=ERANGE:when=1"),
                        0,
                        "",
                        "H\r\n\r\n",
                        {kOldKept}},
        // As a kernel that knows no unnamed files refuses one.
        EnvironmentCase{"NoUnnamedFilesTakesAName", kL1,
                        failing("openat:error=EISDIR:when=3..5+2", "."), 0, "", kL11},
        // The tool's own pipe alone: a sanitizer checks memory through pipes of its own.
        EnvironmentCase{"StandInThatCannotBeMadeEndsTheRun", "H\r\n",
                        failing("pipe,pipe2:error=EMFILE:when=1").in("<&-"), 1,
                        "tarvello: cannot hold a closed standard descriptor: Too many open files\n",
                        kAbsent},
        EnvironmentCase{
            "TableFailsMidRun", crlf({"H", kCall, kCall}),
            failing("openat:error=EIO:when=3", "vars/function.txt"), 1,
            "tarvello: ai.obj:3: cannot read vars/function.txt: Input/output error" + kEmptied, ""},
        EnvironmentCase{
            "TableReadFailsMidRun", crlf({"H", kCall, kCall}),
            failing("read:error=EIO:when=4", "vars/function.txt"), 1,
            "tarvello: ai.obj:3: cannot read vars/function.txt: Input/output error" + kEmptied, ""},
        EnvironmentCase{"FailedSyncLeavesItEmpty",
                        kL1,
                        over_old_failing("fsync:error=EIO:when=3"),
                        1,
                        "tarvello: cannot write ai_fixed.obj: Input/output error; ai_fixed.obj "
                        "is now empty; the last result is kept in ai_fixed.obj.bak\n",
                        "",
                        {kOldKept}},
        EnvironmentCase{"FailedFolderSyncSaysTheResultMayNotLast", kL1,
                        over_old_failing("fsync:error=EIO:when=4"), 1,
                        "tarvello: cannot sync the folder of ai_fixed.obj: Input/output error; "
                        "the new ai_fixed.obj may not last through a loss of power\n",
                        kL11},
        // As a file system that cannot sync a folder says.
        EnvironmentCase{"FolderThatCannotBeSyncedIsNoFault", kL1,
                        over_old_failing("fsync:error=EINVAL:when=4"), 0, "", kL11},
        // Not forever: a retry could spin.
        EnvironmentCase{"WritesThatMakeNoProgressEndTheRun", kL1,
                        sh().out(">screen.txt")
                            .under("timeout 20 env " + strace("write:retval=0", "screen.txt")),
                        1, "tarvello: cannot write standard output: Input/output error" + kEmptied,
                        ""},
        EnvironmentCase{"UnreadableTableIsAWarning", crlf({"H", "\thandler 0x03 OnOpen"}),
                        failing("openat:error=EACCES:when=1", "vars/handler.txt"), 0,
                        "tarvello: warning: vars/handler.txt: Permission denied\n"
                        "tarvello: warning: vars/handler.txt: 1 reference line was kept, as the "
                        "table cannot be read (Permission denied): ai.obj:2\n",
                        crlf({"H", "\thandler 0x03 OnOpen", ""})},
        // Made for this user alone and exclusively, and a taken name tried again.
        EnvironmentCase{"NamedNewFileIsMadeSafely",
                        kL1,
                        sh(kOld).under(kPreload + TARVELLO_NAMED_NEW_FILE),
                        0,
                        "",
                        kL11,
                        {kOldKept}},
        // Each call on a file that a signal interrupts is made again.
        EnvironmentCase{
            "InterruptedCallsOnFilesAreRetried",
            crlf({"H", kCall, "L1"}),
            sh(kOld).under("ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -P "
                           "ai.obj -P ai_fixed.obj -P vars/function.txt -P . -e "
                           "inject=openat,renameat2,fsync,statx,newfstatat,fgetxattr,flistxattr:"
                           "error=EINTR:when=1"),
            0,
            "",
            crlf({"H", kCallFixed, "L11", ""}),
            {kOldKept}},
        EnvironmentCase{"TakenNewNameIsRetried", kL1, failing("linkat:error=EEXIST:when=1"), 0, "",
                        kL11},
        // As on FUSE or NFS: no lock, no exchange, no flag that keeps a rename from replacing;
        // then no link either, as on FAT.
        EnvironmentCase{
            "NoLocksNorRenameFlags",
            kL1,
            sh(kOlder).under(strace("renameat2:error=EINVAL") + " -e inject=flock:error=ENOLCK"),
            0,
            "",
            kL11,
            {kOldKept}},
        EnvironmentCase{
            "NoLinksEither",
            kL1,
            sh(kOlder).under(strace("renameat2:error=EINVAL") + " -e inject=link:error=EPERM"),
            0,
            "",
            kL11,
            {kOldKept}},
        // The empty file cannot take the free name: what stood there goes back to it.
        EnvironmentCase{
            "NoFlagsAndTheFreeNameFails", kL1,
            sh(kOld).under(strace("renameat2:error=EINVAL") + " -e inject=link:error=EIO:when=2"),
            1, "tarvello: cannot replace ai_fixed.obj: Input/output error\n", "old"},
        // A close that reports a lost write, as NFS may.
        EnvironmentCase{"FailedCloseIsAnError", kL1,
                        sh(kOld).under(kPreload + TARVELLO_FAILING_CLOSE), 1,
                        "tarvello: cannot write ai_fixed.obj: Input/output error\n", "old"},
        // The result could not take the empty file's place: the error says where the last one
        // is.
        EnvironmentCase{"FailedCommitSaysWhereTheLastResultIs",
                        kL1,
                        over_old_failing("renameat2:error=EIO:when=4"),
                        1,
                        "tarvello: cannot replace ai_fixed.obj: Input/output error; ai_fixed.obj "
                        "is now empty; the last result is kept in ai_fixed.obj.bak\n",
                        "",
                        {kOldKept}},
        // A handler table that only a reader going past its first 4 KiB finds the line in.
        EnvironmentCase{"ShortReadsAreNoEnd", crlf({"H", "\thandler 0x03 OnOpen"}),
                        sh("for i in $(seq 200); do printf '\\thandler 0x01 OnFiller_____\\r\\n'; "
                           "done >vars/handler.txt; printf '\\thandler 0x2A OnOpen\\r\\n' "
                           ">>vars/handler.txt;")
                            .under(kPreload + TARVELLO_SHORT_READS),
                        0, "", crlf({"H", "\thandler 0x2A OnOpen", ""})},
        // Progress that fails to show, after the result is whole, still leaves no result.
        EnvironmentCase{
            "ProgressThatFailsLeavesItEmpty", kL1,
            sh(kOld).out(">screen.txt").under(strace("write:error=EIO:when=3+", "screen.txt")), 1,
            "tarvello: cannot write standard output: Input/output error; ai_fixed.obj "
            "is now empty; the last result is kept in ai_fixed.obj.bak\n",
            ""},
        EnvironmentCase{"TooManyOpenFilesAtTheCheck", kL1,
                        failing("openat:error=EMFILE:when=1", "vars/handler.txt"), 1,
                        "tarvello: cannot read vars/handler.txt: Too many open files" + kEmptied,
                        ""},
        EnvironmentCase{"StdinClosedWithoutDevNull", listing_of(25000, "7"),
                        failing("openat:error=ENOENT", "/dev/null").in("<&-"), 1,
                        "tarvello: standard input ended before a number was given" + kEmptied, ""},
        EnvironmentCase{"InterruptedCallsAreRetried", crlf({"H", kCall, "L1"}),
                        sh().out(">screen.txt")
                            .under(strace("read:error=EINTR:when=1..3", "ai.obj") +
                                   " -P screen.txt -e inject=write:error=EINTR:when=1..3"),
                        0, "", crlf({"H", kCallFixed, "L11", ""})}),
    testing::by_name);

// A stop mid-run, while the new file is written.
INSTANTIATE_TEST_SUITE_P(
    PosixStops, Environment,
    ::testing::Values(
        EnvironmentCase{
            "TerminatedMidRunLeavesItEmpty", kLong, stopped_by("TERM"), 143, "", "", {kOldKept}},
        EnvironmentCase{"InterruptedMidRunLeavesItEmpty", kLong, stopped_by("INT"), 130, "", ""},
        EnvironmentCase{"QuitMidRunLeavesItEmpty", kLong, stopped_by("QUIT"), 131, "", ""},
        // The new file has no name until it is whole, so nothing is left.
        EnvironmentCase{"KilledMidRunLeavesNothing", kLong, stopped_by("KILL"), 137, "", ""},
        EnvironmentCase{"AbortedMidRunLeavesNothing", kLong, stopped_in_named_file("ABRT"), 134, "",
                        ""},
        // A stop that the process was started ignoring, as nohup starts it, ends nothing.
        EnvironmentCase{"IgnoredHangupIsNoStop", kLong,
                        sh(kOld + "ulimit -c 0; trap '' HUP;")
                            .out(">screen.txt")
                            .under(strace("write:signal=HUP:when=4", "screen.txt")),
                        0, "", kNotChecked},
        // A signal whose default leaves the process running, as a resized window's, removes
        // nothing.
        EnvironmentCase{"ResizedWindowIsNoStop", kLong, stopped_in_named_file("WINCH"), 0, "",
                        kNotChecked},
        EnvironmentCase{"RealTimeSignalMidRunLeavesNothing", kLong, stopped_in_named_file("40"),
                        168, "", ""},
        // A stop at any move before the banner ends the run once the files stand at their names.
        EnvironmentCase{"TerminatedAtTheExchange", kL1, moving(1, "TERM"), 143, "", "", {kOldKept}},
        EnvironmentCase{
            "InterruptedAtTheMoveAside", kL1, moving(2, "INT"), 130, "", "", {kOldKept}},
        EnvironmentCase{"HungUpAtTheBackup", kL1, moving(3, "HUP"), 129, "", "", {kOldKept}},
        // What SIGKILL leaves mid-move, the next run names before it moves anything.
        EnvironmentCase{"KilledMidMoveIsNamedByTheNextRun",
                        kL1,
                        moving(2, "KILL"),
                        137,
                        "",
                        "",
                        {{"echo 1 1 | " + testing::tool_command() +
                              " 2>&1 >/dev/null | sed 's/"
                              "[0-9a-f]\\{16\\}/X/'",
                          "tarvello: warning: ai_fixed.obj.X.part holds what a run set aside or "
                          "did not finish, maybe the last result: open it before you delete it\n"
                          "tarvello: the result holds label entries L2 to L2 and no string "
                          "entries; a listing to follow starts at L3\n"}},
                        1}),
    testing::by_name);

/// A look that fails at one place where the run makes it, over an old result and an older
/// backup: an error naming the file, with each where the error says.
Shell look_failing(const std::string &fault, const std::string &file) {
  return sh(kOld + "printf older >ai_fixed.obj.bak;").under(strace(fault, file));
}
const std::string kKept =
    "; ai_fixed.obj is now empty; the last result is kept in ai_fixed.obj.bak\n";

INSTANTIATE_TEST_SUITE_P(
    PosixFailedLooks, Environment,
    ::testing::Values(
        EnvironmentCase{"TableAtItsCheck",
                        "H\r\n",
                        look_failing("statx:error=EIO:when=3", "vars/handler.txt"),
                        1,
                        "tarvello: cannot look at vars/handler.txt: Input/output error" + kKept,
                        "",
                        {kOldKept}},
        EnvironmentCase{"TableForbiddenAtItsCheck",
                        "H\r\n",
                        look_failing("statx:error=EACCES:when=3", "vars/handler.txt"),
                        1,
                        "tarvello: cannot look at vars/handler.txt: Permission denied" + kKept,
                        "",
                        {kOldKept}},
        EnvironmentCase{"ListingAtTheEnd",
                        "H\r\n",
                        look_failing("statx:error=EACCES:when=5", "ai.obj"),
                        1,
                        "tarvello: cannot look at ai.obj: Permission denied" + kKept,
                        "",
                        {kOldKept}}),
    testing::by_name);

/// A run whose folder only some systems can set up, over an old result: `setup` runs first, and
/// the case is skipped where it cannot (it needs root, or FUSE open to users); `undo` runs after.
struct PreparedCase {
  const char *name;
  std::string setup, undo;
  Shell shell;
  int status;
  std::string err;
  std::vector<Printed> then;
};

class Prepared : public ::testing::TestWithParam<PreparedCase> {};

TEST_P(Prepared, KeepsEveryPromise) {
  const PreparedCase &c = GetParam();
  const ScratchDir dir;
  dir.write("ai.obj", kL1);
  dir.write_tables();
  dir.write("ai_fixed.obj", "old");
  if (testing::output_of(dir, "{ " + c.setup + "; } 2>/dev/null && echo set") != "set\n")
    GTEST_SKIP() << "needs root, or FUSE open to users, to: " << c.setup;
  const auto run = run_tool(dir, "10 5\n", c.shell);
  if (!c.undo.empty()) {
    EXPECT_EQ(testing::output_of(dir, c.undo + " && echo undone"), "undone\n");
  }
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, testing::in_folder(c.err, dir));
  EXPECT_EQ(testing::new_files_left(dir), 0);
  testing::expect_printed(dir, c.then);
}

/// The folder mounted again at "$PWD.route", where it shows its files under other device and index
/// numbers; what ai_fixed.obj is now, to tell afterwards whether it is the very same file.
const std::string kRoute = "stat -c %y%i ai_fixed.obj >before && mkdir \"$PWD.route\" && bindfs ";
const std::string kMounted = " . \"$PWD.route\" && ";
const std::string kUnmount = "{ fusermount -u \"$PWD.route\" || fusermount3 -u \"$PWD.route\" || "
                             "umount \"$PWD.route\"; } && "
                             "rmdir \"$PWD.route\"";
/// The same file as before the run: put back, not copied.
const Printed kSameFile{"stat -c %y%i ai_fixed.obj | cmp -s - before && echo same", "same\n"};

const Printed kOldStays{"cat ai_fixed.obj", "old"};
/// The user that an ordinary user's run is made as.
const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

INSTANTIATE_TEST_SUITE_P(
    PosixRoot, Prepared,
    ::testing::Values(
        // Files made in an append-only folder could be neither renamed nor removed: refused
        // before one is made.
        PreparedCase{"ImmutableFolderIsRefused",
                     "chattr +i .",
                     "chattr -i .",
                     {},
                     1,
                     "tarvello: cannot replace files in <folder>: the folder is append-only or "
                     "immutable, so no file in it may be renamed or removed\n",
                     {kOldStays}},
        PreparedCase{"AppendOnlyFolderIsRefused",
                     "chattr +a .",
                     "chattr -a .",
                     {},
                     1,
                     "tarvello: cannot replace files in <folder>: the folder is append-only or "
                     "immutable, so no file in it may be renamed or removed\n",
                     {kOldStays}},
        // An attribute the system sets itself, as a security label, is not the tool's to carry.
        PreparedCase{"SecurityAttributeIsNotCarried",
                     "setfattr -n security.note -v gone ai_fixed.obj",
                     "",
                     {},
                     0,
                     "",
                     {{"getfattr --only-values -n security.note ai_fixed.obj 2>/dev/null", ""}}},
        // A group that the owner is not in and whose members the file shuts out (0604): another
        // group in its place would let them read it.
        PreparedCase{
            "AGroupThatCannotBeKept",
            "chown -R 65534:65534 . && chown 65534:0 ai_fixed.obj && chmod 604 ai_fixed.obj",
            "",
            sh().under(kNobody),
            1,
            "tarvello: cannot keep the group of ai_fixed.obj: Operation not permitted\n",
            {kOldStays}},
        // In the user's own folder, where the rename alone would go through.
        PreparedCase{"AnotherUsersFile",
                     "chown -R 65534:65534 . && chown 0:0 ai_fixed.obj && chmod 644 ai_fixed.obj",
                     "",
                     sh().under(kNobody),
                     1,
                     "tarvello: cannot replace ai_fixed.obj: another user's file\n",
                     {kOldStays}},
        // A file mounted over ai_fixed.obj, as containers do, cannot be renamed over.
        PreparedCase{
            "MountedOutputIsRefusedWithTheWayAround",
            "printf mounted >elsewhere && mount --bind elsewhere ai_fixed.obj",
            "umount ai_fixed.obj",
            {},
            1,
            "tarvello: cannot replace ai_fixed.obj: a file mounted there; mount its folder "
            "instead\n",
            {{"cat elsewhere", "mounted"}}}),
    testing::by_name);

// An input that reaches ai_fixed.obj by a second mount: refused, with the old file put back as the
// very same file; or, where the route leads a console stream there, the old file kept whole in
// ai_fixed.obj.bak.
INSTANTIATE_TEST_SUITE_P(
    PosixSecondRoute, Prepared,
    ::testing::Values(
        PreparedCase{"ToTheListing",
                     "printf 'H\\r\\nL1\\r\\n' >ai_fixed.obj && " + kRoute + kMounted +
                         "ln -sf \"$PWD.route/ai_fixed.obj\" ai.obj",
                     kUnmount,
                     {},
                     1,
                     put_back_error("ai.obj"),
                     {{"cat ai_fixed.obj", kL1}, kSameFile}},
        PreparedCase{"ToATable",
                     kRoute + kMounted + "ln -sf \"$PWD.route/ai_fixed.obj\" vars/function.txt",
                     kUnmount,
                     {},
                     1,
                     put_back_error("vars/function.txt"),
                     {kOldStays, kSameFile}},
        // The listing is the backup, which the run would replace: it keeps its bytes.
        PreparedCase{
            "ToTheBackup",
            kRoute + kMounted +
                "mv ai.obj ai_fixed.obj.bak && ln -s \"$PWD.route/ai_fixed.obj.bak\" ai.obj",
            kUnmount,
            {},
            1,
            put_back_error("ai.obj"),
            {kOldStays, kSameFile, {"cat ai_fixed.obj.bak", kL1}}},
        // The answers are read from the old file, which is kept whole.
        PreparedCase{"ToStandardInput",
                     "echo 10 5 >ai_fixed.obj && " + kRoute + kMounted + "true",
                     kUnmount,
                     sh().in("<\"$PWD.route/ai_fixed.obj\""),
                     0,
                     "",
                     {{"cat ai_fixed.obj.bak", "10 5\n"}}},
        // What the run prints is added to the old file, which keeps its bytes.
        PreparedCase{
            "ToBothConsoleStreams",
            kRoute + kMounted + "true",
            kUnmount,
            sh().out(">>\"$PWD.route/ai_fixed.obj\"").errs("2>>\"$PWD.route/ai_fixed.obj\""),
            0,
            "",
            {{"head -c 3 ai_fixed.obj.bak", "old"}}},
        // A mount that widens what a new file is given, and ignores a change of it and every
        // access list.
        PreparedCase{"ThatWidensANewFile",
                     "chmod 600 ai_fixed.obj && " + kRoute +
                         "-o create-with-perms=0644,chmod-ignore,xattr-none" + kMounted + "true",
                     kUnmount,
                     sh("cd \"$PWD.route\" &&"),
                     1,
                     "tarvello: cannot keep the permissions of ai_fixed.obj: the file system gives "
                     "the new file to more users than the old one\n",
                     {kOldStays, kSameFile}}),
    testing::by_name);

// However little memory there is, the run ends with its status and no signal:
// a failed allocation is one error line. Where the loader itself fails (127),
// the tool never started. AddressSanitizer needs more address space than this.
TEST(PosixMemory, EveryLimitEndsInAStatus) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limits tried";
#endif
  const ScratchDir dir;
  dir.write("ai.obj", listing_of(3000, kCall));
  dir.write_tables(crlf({kCallFixed}));
  for (int kib = 2000; kib <= 9000; kib += 40) {
    const auto run = run_tool(dir, "10 5\n", sh("ulimit -v " + std::to_string(kib) + ";"));
    if (run.status != 127) {
      EXPECT_TRUE(run.status == 0 || (run.status == 1 && run.err == "tarvello: out of memory\n"))
          << kib << " KiB: " << run.status << " " << run.err;
    }
  }
}

} // namespace
} // namespace tarvello
