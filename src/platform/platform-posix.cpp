#include "platform/platform.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace tarvello::platform {

namespace {

/// A stand-in for a closed descriptor: the read end of a pipe with no writer, so
/// a read finds the end and a write fails with EBADF, as before; no file needed.
int hold_if_closed(int fd) {
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return 0;
  int ends[2];
  if (pipe(ends) != 0) return errno;
  close(ends[1]);
  if (ends[0] != fd) { // the lowest free numbers: fd itself, as the lower ones are held
    const int moved = dup2(ends[0], fd);
    close(ends[0]);
    if (moved != fd) return errno;
  }
  return 0;
}

/// Waits until `fd`, a standard descriptor handed out non-blocking, is ready.
bool waited(int fd, short events) {
  if ((errno != EAGAIN && errno != EWOULDBLOCK) || fd > kStderr) return false;
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {}
  return true;
}

/// Calls `call` again while a signal interrupts it: every call here but close, which releases all
/// the same.
template <typename Call> auto retried(Call call) {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

/// Every catchable signal whose default ends the process, but SIGPIPE and SIGXFSZ, which the run
/// ignores.
sigset_t stops() {
  sigset_t set;
  sigfillset(&set);
  for (const int kept : {SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG,
                         SIGWINCH, SIGPIPE, SIGXFSZ})
    sigdelset(&set, kept);
  return set;
}

/// The run's new file, which a stop removes while `armed`. A fixed buffer, as a signal handler may
/// not allocate; 64 bytes hold every name the run makes, "ai_fixed.obj." and 16 digits and ".part".
char removed_on_stop[64];
volatile std::sig_atomic_t armed = 0;

extern "C" void stop(int signal) {
  if (armed != 0) (void)unlink(removed_on_stop); // async-signal-safe, as is all of this
  std::signal(signal, SIG_DFL);
  std::raise(signal); // delivered once this returns, as the signal is blocked here
}

char stop_stack[64 * 1024];

void install_stops() {
  stack_t stack{}; // so that even a stack overflow removes the new file
  stack.ss_sp = stop_stack;
  stack.ss_size = sizeof stop_stack;
  sigaltstack(&stack, nullptr);
  const sigset_t set = stops();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    struct sigaction action {};
    // Only where the signal would end the process: one ignored or handled stays so.
    if (sigismember(&set, signal) == 1 && sigaction(signal, nullptr, &action) == 0 &&
        action.sa_handler == SIG_DFL) {
      action.sa_handler = stop;
      sigfillset(&action.sa_mask); // one stop at a time
      action.sa_flags = SA_ONSTACK;
      sigaction(signal, &action, nullptr);
    }
  }
}

/// Runs `make`, which names the new file `path`, with every stop held until the handler knows the
/// name.
template <typename Make> int named_while_held(const char *path, Make make) {
  if (std::strlen(path) >= sizeof removed_on_stop) return ENAMETOOLONG;
  const sigset_t held = stops();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  const int err = make();
  if (err == 0) {
    std::strcpy(removed_on_stop, path);
    armed = 1;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return err;
}

/// The name under /proc of the file open as `fd`, through which it is linked.
struct ProcName {
  explicit ProcName(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
  char text[32];
};

/// The error of a look that just failed: only a path that leads nowhere is "nothing there".
int failed_look() { return is_missing(errno) ? 0 : errno; }

/// What statx found of a file's type.
Look::Kind kind_of(unsigned mode) {
  if (S_ISREG(mode)) return Look::Kind::regular;
  if (S_ISFIFO(mode)) return Look::Kind::fifo;
  if (S_ISLNK(mode)) return Look::Kind::link;
  return S_ISDIR(mode) ? Look::Kind::folder : Look::Kind::other;
}

/// What the file system holds of `path`, or of `fd` when `path` is empty.
Look look_at(int fd, const char *path, int flags) {
  struct statx info {};
  Look found;
  if (retried([&] {
        return statx(fd, path, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &info);
      }) != 0) {
    found.err = failed_look();
    return found;
  }
  found.kind = kind_of(info.stx_mode);
  if (found.file()) {
    found.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    found.index = info.stx_ino;
  }
  if (found.kind != Look::Kind::regular) return found;
  found.size = static_cast<std::int64_t>(info.stx_size);
  found.seconds = info.stx_mtime.tv_sec;
  found.nanoseconds = info.stx_mtime.tv_nsec;
  found.mode = info.stx_mode & 0777; // never set-user-ID and the like: a superuser would pass them
  found.owner = info.stx_uid;
  found.group = info.stx_gid;
  found.read_only = (info.stx_mode & S_IWUSR) == 0;
  found.others = geteuid() != 0 && info.stx_uid != geteuid();
  found.mount_point = (info.stx_attributes & info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  return found;
}

/// Reads into `into` what `get(data, size)` gives, sized first, and again while a change outgrows
/// it.
template <typename Get> int sized(Get get, std::string &into) {
  for (int tries = 0;; ++tries) {
    const ssize_t needed = retried([&] { return get(nullptr, 0); });
    into.assign(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
    const ssize_t got =
        needed > 0 ? retried([&] { return get(into.data(), into.size()); }) : needed;
    if (got >= 0) {
      into.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE || tries == 8) return errno;
  }
}

/// The access list of `fd` into `list`, empty where it has none.
int read_access_list(int fd, std::string &list) {
  const int err = sized(
      [&](char *d, std::size_t n) { return fgetxattr(fd, "system.posix_acl_access", d, n); }, list);
  return err == ENODATA || err == ENOTSUP ? 0 : err;
}

using Step = NewFile::Step;
using Failure = NewFile::Failure;

/// A part that could not be carried over, for the error a call just set.
Failure lost(Step part) { return {part, errno}; }

/// Whether a failed change of mode says that the file system keeps none (FAT through FUSE): the
/// verification still holds the new file to the old one.
bool keeps_no_modes(int err) { return err == ENOSYS || err == EPERM; }

mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

/// The file a new one replaces, open to read what it carries over: as looked at, and its access
/// list.
struct Old {
  const Look &look;
  int fd;
  std::string access_list;
};

/// Whether another group would change who may use `old`: it has other rights than others', or an
/// access list.
bool group_matters(const Old &old) {
  return ((old.look.mode >> 3) & 7) != (old.look.mode & 7) || !old.access_list.empty();
}

/// Gives `fd` the group of `old` (the owner too, for the superuser); else fails where the group
/// matters.
Failure carry_owner(int fd, const Old &old) {
  struct stat info {};
  const Look &from = old.look;
  if (fstat(fd, &info) != 0) return lost(Step::owner);
  if (info.st_uid == from.owner && info.st_gid == from.group) return {};
  if (geteuid() == 0) {
    return retried([&] { return fchown(fd, from.owner, from.group); }) == 0 ? Failure{}
                                                                            : lost(Step::owner);
  }
  const bool kept = retried([&] { return fchown(fd, static_cast<uid_t>(-1), from.group); }) == 0;
  return kept || !group_matters(old) ? Failure{} : lost(Step::group);
}

/// A part the new file was given and yet does not have as given.
Failure widened(Step part) { return {part, 0}; }

/// What the new file really got, held to `old`: a mount may widen a mode or add an access list.
Failure verified(int fd, const Old &old) {
  struct stat info {};
  std::string list;
  const Look &from = old.look;
  if (fstat(fd, &info) != 0) return lost(Step::permissions);
  if ((info.st_mode & 07777 & ~from.mode) != 0) return widened(Step::permissions);
  if (info.st_uid != from.owner && geteuid() == 0) return widened(Step::owner);
  if (info.st_gid != from.group && group_matters(old)) return widened(Step::group);
  if (const int err = read_access_list(fd, list); err != 0) return {Step::access_list, err};
  return list == old.access_list ? Failure{} : widened(Step::access_list);
}

/// What the system's copy of permissions and attributes reports: the first failure, and the
/// attribute it was copying then, if any.
struct CopyReport : error_context {
  CopyReport() : error_context{on_error, nullptr, nullptr} {}
  std::string attribute; ///< the attribute being copied
  Failure failed;

  static CopyReport &of(error_context *context) { return *static_cast<CopyReport *>(context); }
  static void on_error(error_context *context, const char *, ...) {
    CopyReport &report = of(context);
    if (report.failed.step == Step::none)
      report.failed = {Step::attribute, errno, report.attribute};
  }
  /// Every attribute but the security ones, which the system sets (security.capability would
  /// give the new file a program's powers, which no copy of a listing may pass on), and the
  /// access lists, which the permissions carry.
  static int copied(const char *name, error_context *context) {
    const bool ours =
        std::strncmp(name, "security.", 9) != 0 && std::strncmp(name, "system.posix_acl_", 17) != 0;
    if (ours) of(context).attribute = name;
    return ours ? 1 : 0;
  }
};

/// Gives `fd` the mode, access list and attributes of `old`, named `target`, through the system's
/// own copy; a copy cut short by a signal is made again.
Failure copied_from(int fd, const Old &old, const char *target) {
  CopyReport report;
  // Where only a mode was to be carried, a file system that keeps none is no failure.
  if (retried([&] { return perm_copy_fd(target, old.fd, "", fd, nullptr); }) != 0 &&
      !(keeps_no_modes(errno) && old.access_list.empty()))
    return lost(Step::permissions);
  if (retried([&] {
        report = CopyReport();
        return attr_copy_fd(target, old.fd, "", fd, CopyReport::copied, &report);
      }) != 0 &&
      report.failed.step == Step::none)
    report.failed = {Step::attribute, errno};
  return report.failed;
}

/// Gives `fd` what it may carry over of `old`.
Failure carried(int fd, Old &old, const char *target) {
  if (const int err = read_access_list(old.fd, old.access_list); err != 0)
    return {Step::access_list, err};
  if (Failure owner = carry_owner(fd, old); owner.step != Step::none) return owner;
  if (Failure copied = copied_from(fd, old, target); copied.step != Step::none) return copied;
  return verified(fd, old);
}

/// Gives `fd` what it may carry over of `from`, what stood at `target`, or with nothing to replace
/// a new file's permissions.
Failure carry_over(int fd, const Look &from, const char *target) {
  if (from.kind != Look::Kind::regular) {
    const bool kept =
        retried([&] { return fchmod(fd, new_file_mode()); }) == 0 || keeps_no_modes(errno);
    return kept ? Failure{} : lost(Step::permissions);
  }
  Old old{from, retried([&] {
            return open(target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
          }),
          ""};
  if (old.fd < 0) return lost(Step::permissions);
  Failure failed = carried(fd, old, target);
  close(old.fd);
  return failed;
}

bool no_unnamed_files(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

/// A file with no name in the working folder, or -1 and errno; /proc must be there to name it.
int unnamed_file() {
  const int fd = retried([] { return open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); });
  struct stat linked = {}, open = {};
  if (fd >= 0 && (stat(ProcName(fd).text, &linked) != 0 || fstat(fd, &open) != 0 ||
                  linked.st_ino != open.st_ino)) {
    close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

/// Tries names until `make(name)` (0 or the error code) finds one free; sets `path`, returns 0 or
/// the error.
template <typename Make> int first_free_name(const char *target, std::string &path, Make make) {
  int err = EEXIST;
  for (int n = 0; n < 100 && err == EEXIST; ++n) {
    path = new_file_name(target);
    err = named_while_held(path.c_str(), [&] { return make(path.c_str()); });
  }
  if (err != 0) path.clear();
  return err;
}

int named(int fd, const char *target, std::string &path) {
  const ProcName unnamed(fd);
  return first_free_name(target, path, [&](const char *name) {
    return retried([&] {
             return linkat(AT_FDCWD, unnamed.text, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
           }) == 0
               ? 0
               : errno;
  });
}

/// Takes the free name `to` for `from` where no rename flag can: by a link, which fails where the
/// name is taken, as a plain rename would replace it; where the file system has no links either
/// (FAT), by an empty file made exclusively, which only the run's own rename then replaces.
int moved_to_free_name(const char *from, const char *to) {
  if (retried([&] { return link(from, to); }) == 0)
    return retried([&] { return unlink(from); }) == 0 ? 0 : errno;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  const int held = retried([&] { return open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
  if (held < 0) return errno;
  close(held);
  if (retried([&] { return rename(from, to); }) == 0) return 0;
  const int err = errno;
  (void)unlink(to);
  return err;
}

/// Whether a failed rename says that the file system takes no such flag.
bool no_flag(int err) { return err == EINVAL || err == ENOSYS; }

} // namespace

int prepare_process() {
  for (int fd = 0; fd <= kStderr; ++fd)
    if (const int err = hold_if_closed(fd); err != 0) return err;
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  install_stops();
  return 0;
}

/// Apart from open_for_reading, which each lookup calls: a loop there costs more than the retry.
[[gnu::noinline, gnu::cold]] static int opened_again(const char *path, int flags) {
  return retried([&] { return open(path, flags); });
}

int open_for_reading(const char *path, bool no_wait, int &fd) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (no_wait ? O_NONBLOCK : 0);
  fd = open(path, flags);
  if (fd < 0 && errno == EINTR) fd = opened_again(path, flags);
  return fd < 0 ? errno : 0;
}

int NewFile::make(const char *target) {
  target_ = target;
  fd_ = unnamed_file();
  if (fd_ >= 0 || !no_unnamed_files(errno)) return fd_ >= 0 ? 0 : errno;
  return first_free_name(target, path_, [this](const char *path) {
    fd_ = retried(
        [&] { return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600); });
    return fd_ < 0 ? errno : 0;
  });
}

NewFile::Failure NewFile::seal(const Look &from) {
  if (Failure carried = carry_over(fd_, from, target_); carried.step != Step::none) return carried;
  if (retried([this] { return fsync(fd_); }) != 0) return {Step::write, errno};
  if (const int err = path_.empty() ? named(fd_, target_, path_) : 0; err != 0)
    return {Step::name, err};
  if (const int err = close_descriptor(std::exchange(fd_, -1));
      err != 0) // it may report a lost write
    return {Step::write, err};
  return {};
}

NewFile::Failure NewFile::swap_in(Files &files, std::string &displaced) {
  if (const int err = replace_keeping(files, path_.c_str(), target_, displaced); err != 0)
    return {Step::replace, err};
  armed = 0; // a stop from now on removes nothing: the name is gone, or another file's
  path_.clear();
  return {};
}

int NewFile::abandon() noexcept {
  if (fd_ >= 0) close(std::exchange(fd_, -1)); // what it holds is dropped
  if (path_.empty()) return 0;
  const int err =
      retried([this] { return unlink(path_.c_str()); }) == 0 || errno == ENOENT ? 0 : errno;
  armed = 0;
  path_.clear();
  return err;
}

int Files::move_file(const char *from, const char *to, bool replacing) {
  const unsigned flags = replacing ? 0 : RENAME_NOREPLACE;
  if (retried([&] { return renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); }) == 0) return 0;
  return !replacing && no_flag(errno) ? moved_to_free_name(from, to) : errno;
}

int Files::exchange_files(const char *a, const char *b) {
  if (retried([&] { return renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE); }) == 0) return 0;
  return no_flag(errno) ? kNoExchange : errno;
}

void hold_stops(bool held) {
  const sigset_t set = stops();
  sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

int Files::remove_file(const char *path) {
  return retried([&] { return unlink(path); }) == 0 || errno == ENOENT ? 0 : errno;
}

int Files::sync_folder() {
  const int folder = retried([] { return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (folder < 0) return errno;
  const int err = retried([&] { return fsync(folder); }) == 0 || errno == EINVAL ? 0 : errno;
  close(folder);
  return err;
}

/// Whether a failed call says that the file system has no such thing, rather than that it failed.
static bool not_kept_here(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOTTY || err == EINVAL || err == ENOSYS ||
         err == EBADF;
}

/// Kept open while the run works: the lock ends with the process, whatever ends it.
static int held_folder = -1;

void let_go_of_working_folder() {
  if (held_folder >= 0) close(std::exchange(held_folder, -1));
}

int Files::hold_folder() {
  let_go_of_working_folder(); // of a run before, in the same process, as the tests make
  held_folder = retried([] { return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (held_folder < 0) return errno;
  if (retried([&] { return flock(held_folder, LOCK_EX | LOCK_NB); }) != 0 && !not_kept_here(errno))
    return errno == EWOULDBLOCK ? kFolderBusy : errno;
  int flags = 0;
  if (ioctl(held_folder, FS_IOC_GETFLAGS, &flags) != 0) return not_kept_here(errno) ? 0 : errno;
  // Files made there could be neither renamed nor removed: a run would leave them behind.
  return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0 ? kFolderFixed : 0;
}

Look look(int fd) { return look_at(fd, "", AT_EMPTY_PATH); }

Look look(const char *path, Link link) {
  if (link == Link::followed) return look_at(AT_FDCWD, path, 0);
  Look found = look_at(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW);
  if (found.kind == Look::Kind::folder)
    found.unwritable = EISDIR;
  else if (found.kind == Look::Kind::regular && faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
    found.unwritable = errno;
  return found;
}

long read_some(int fd, char *data, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd, data, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR && !waited(fd, POLLIN)) return -errno;
  }
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno != EINTR && !waited(fd, POLLOUT)) return errno;
    if (put == 0) return EIO; // no progress and no reason: retrying could spin forever
    bytes.remove_prefix(put > 0 ? static_cast<std::size_t>(put) : 0);
  }
  return 0;
}

/// Not retried on EINTR: the descriptor is released whatever close returns.
int close_descriptor(int fd) { return close(fd) == 0 ? 0 : errno; }
bool is_terminal(int fd) { return isatty(fd) == 1; }
std::string describe_error(int err) { return std::strerror(err); }
int error_code_of(const std::error_code &failed) { return failed.value(); }
bool is_missing(int err) {
  return err == ENOENT || err == ENOTDIR;
} // a file where a folder should be

bool lies_with_the_system(int err) {
  for (const int file : {0, ENOENT, ENOTDIR, EACCES, EPERM, EISDIR, ELOOP, ENAMETOOLONG})
    if (err == file) return false; // a cause that lies with the file
  return true;
}

std::string native_path(std::string_view path) { return std::string(path); }
bool same_name(std::string_view a, std::string_view b) { return a == b; }

std::vector<std::string> arguments(int argc, const char *const *argv) {
  return {argv + std::min(argc, 1), argv + argc};
}

HelpWords help_words() {
  return {"Usage: tarvello [FOLDER | FOLDER/ai.obj] | [--help | -h | --version]",
          "the man page, man tarvello, installed with the tool",
          "standard input ended before a number was given",
          {"standard input", "standard output", "standard error"}};
}

bool window_closes_with_the_tool() { return false; }
void drop_console_input() {}
long read_console_input(char *, std::size_t) { return -1; } // the window never waits here
bool is_native_help_switch(std::string_view) { return false; }
bool is_option(std::string_view arg) { return !arg.empty() && arg.front() == '-'; }

} // namespace tarvello::platform
