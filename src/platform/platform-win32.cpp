#include "platform/platform.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace tarvello::platform {

namespace {

/// An errno of the C runtime, for a failure the system did not report, is kept above every system
/// code.
constexpr int kFromErrno = 1 << 24;

int from_errno(int err) { return kFromErrno + err; }

/// The failure the C runtime just reported: the system's code, as _doserrno holds it, else its
/// errno.
int crt_failure() { return _doserrno != 0 ? static_cast<int>(_doserrno) : from_errno(errno); }

/// Calls a C runtime function with _doserrno cleared, for crt_failure().
template <typename Call> auto fresh(Call call) {
  _doserrno = 0;
  return call();
}

/// The system's code for the call that just failed.
int last_error() { return static_cast<int>(GetLastError()); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

/// A stand-in for a standard descriptor that is closed, or was never given a handle (-2).
int hold_if_closed(int fd) {
  if (const intptr_t handle = _get_osfhandle(fd); handle != -1 && handle != -2) return 0;
  const int stand_in = fresh([] { return _open("NUL", _O_RDONLY | _O_BINARY | _O_NOINHERIT); });
  if (stand_in < 0) return crt_failure();
  if (stand_in == fd) return 0;
  const int err = fresh([&] { return _dup2(stand_in, fd); }) != 0 ? crt_failure() : 0;
  _close(stand_in);
  return err;
}

/// Whether a console event ends the process: Ctrl-C (0), Ctrl-Break (1), a closed window (2), a
/// logoff (5) or a shutdown (6).
bool console_event_ends_run(unsigned long code) { return code <= 2 || code == 5 || code == 6; }

/// The run's new file, which a stop, on a thread of its own, removes while `armed`
/// (waiting while the run names it): it is open with delete sharing.
char removed_on_stop[64]; // a handler may not allocate; every name the run makes fits
volatile LONG armed = 0;
SRWLOCK naming = SRWLOCK_INIT;
/// Held while the run moves files: a stop waits until each stands at its name.
SRWLOCK moving = SRWLOCK_INIT;

BOOL WINAPI stop(DWORD event) {
  AcquireSRWLockShared(&moving);
  ReleaseSRWLockShared(&moving);
  AcquireSRWLockExclusive(&naming);
  if (armed == 0 || !console_event_ends_run(event)) {
    ReleaseSRWLockExclusive(&naming);
    return FALSE; // the system's own handling ends the process
  }
  DeleteFileA(removed_on_stop);
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

/// Marks the file to be deleted when its handle closes, or takes the mark back.
bool set_vanishing(HANDLE handle, bool vanishing) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = vanishing ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

/// By the calls that also answer for a handle another system handed down, as wine's standard
/// handles are.
Look look_of(HANDLE handle) {
  FILE_BASIC_INFO basic{};
  FILE_ID_INFO id{};
  LARGE_INTEGER size{};
  Look found;
  if (GetFileType(handle) != FILE_TYPE_DISK) { // a pipe or a console: no index tells it
    found.kind = Look::Kind::other;
    return found;
  }
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) == 0) return found;
  if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    found.kind = Look::Kind::folder;
    return found;
  }
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) == 0 ||
      GetFileSizeEx(handle, &size) == 0)
    return found;
  std::uint64_t halves[2];
  std::memcpy(halves, id.FileId.Identifier, sizeof halves);
  const std::int64_t ticks = basic.LastWriteTime.QuadPart; // 100-nanosecond steps from 1601
  found.kind = Look::Kind::regular;
  found.device = id.VolumeSerialNumber;
  found.index = halves[0] ^ halves[1];
  found.size = size.QuadPart;
  found.seconds = ticks / 10000000;
  found.nanoseconds = ticks % 10000000 * 100;
  return found;
}

/// The error of a look that just failed: only a path that leads nowhere is "nothing there".
int failed_look() {
  const int err = last_error();
  return is_missing(err) ? 0 : err;
}

/// Windows refuses to open a directory as a denied access; say what it is.
int open_failure(const char *path) {
  const int err = crt_failure();
  const DWORD attributes = GetFileAttributesA(path);
  const bool directory =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return directory ? from_errno(EISDIR) : err;
}

unsigned chunk(std::size_t size) { return static_cast<unsigned>(size < INT_MAX ? size : INT_MAX); }

/// Wide text of the system in UTF-8, as every message is until a console window shows it.
std::string utf8_of(std::wstring_view text) {
  const int size = static_cast<int>(text.size());
  std::string converted(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                     nullptr, 0, nullptr, nullptr)),
                        '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, converted.data(),
                      static_cast<int>(converted.size()), nullptr, nullptr);
  return converted;
}

/// UTF-8 as the wide text a console window shows.
std::wstring wide_of(std::string_view text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

/// Standard error in a console window, each flushed line written as wide characters, for any
/// script.
class ConsoleErrors : public std::streambuf {
protected:
  int overflow(int c) override {
    text_ += static_cast<char>(c);
    return c;
  }
  int sync() override {
    const std::wstring wide = wide_of(text_);
    DWORD written = 0;
    const bool whole = WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), wide.data(),
                                     static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    text_.clear();
    return whole ? 0 : -1;
  }

private:
  std::string text_;
};

/// Standard input in a console window, read as wide characters and handed on as
/// UTF-8; as the C runtime reads it, CR LF ends a line as LF and Ctrl-Z the input.
long read_typed(char *data, std::size_t size) {
  static bool ended = false;
  std::wstring wide(size / 3, L'\0'); // three bytes of UTF-8 at most for each
  DWORD got = 0;
  if (ended || wide.empty()) return 0;
  if (ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                   &got, nullptr) == 0)
    return -static_cast<long>(GetLastError());
  wide.resize(got);
  if (const std::size_t stop = wide.find(L'\x1a'); stop != std::wstring::npos) {
    wide.resize(stop);
    ended = true;
  }
  for (std::size_t cr = wide.find(L"\r\n"); cr != std::wstring::npos; cr = wide.find(L"\r\n", cr))
    wide.erase(cr, 1);
  const std::string text = utf8_of(wide);
  std::memcpy(data, text.data(), text.size());
  return static_cast<long>(text.size());
}

/// The console window's own input, opened once: standard input may be a file or have ended.
HANDLE console_input() {
  static const HANDLE input =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  return input;
}

/// Makes the new file `path`, marked to vanish when its handle closes.
int create_named(const char *path, int &fd) {
  if (std::strlen(path) >= sizeof removed_on_stop) return ERROR_FILENAME_EXCED_RANGE;
  AcquireSRWLockExclusive(&naming); // a console event now waits until the handler knows the name
  const HANDLE handle =
      CreateFileA(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  int err = handle == INVALID_HANDLE_VALUE ? last_error() : 0;
  // Gone when its handle closes, however the process ends; where it cannot, a stop still removes
  // it.
  (void)(err == 0 && set_vanishing(handle, true));
  if (err == 0) {
    fd = fresh(
        [&] { return _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY); });
    err = fd < 0 ? crt_failure() : 0;
  }
  if (err == 0) {
    std::strcpy(removed_on_stop, path);
    armed = 1;
  } else if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
  ReleaseSRWLockExclusive(&naming);
  return err;
}

bool held_open(int err) { return err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION; }

void disarm() {
  AcquireSRWLockExclusive(&naming);
  armed = 0;
  ReleaseSRWLockExclusive(&naming);
}

} // namespace

int prepare_process() {
  for (int fd = 0; fd <= kStderr; ++fd)
    if (const int err = hold_if_closed(fd); err != 0) return err;
  // Standard error stays in text mode: its lines end in CR LF, as standard output's do.
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0) {
    static ConsoleErrors console_errors;
    std::cerr.rdbuf(&console_errors);
  }
  return 0;
}

int open_for_reading(const char *path, bool /*no_wait*/, int &fd) {
  fd = fresh([&] { return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT); });
  return fd < 0 ? open_failure(path) : 0;
}

/// What stands at `path` itself: a link or a junction is not followed.
static Look look_itself(const char *path) {
  Look found;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const DWORD attributes = GetFileAttributesExA(path, GetFileExInfoStandard, &data) != 0
                               ? data.dwFileAttributes
                               : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    found.err = failed_look();
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    found.kind = Look::Kind::link; // a symbolic link or a junction
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    found.kind = Look::Kind::folder;
    found.unwritable = from_errno(EISDIR);
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    found.kind = Look::Kind::other;
  } else {
    found.kind = Look::Kind::regular;
    found.size =
        static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    found.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  return found;
}

int NewFile::make(const char *target) {
  static const bool installed = SetConsoleCtrlHandler(stop, TRUE) != 0;
  (void)installed; // without it, an event ends the process as the system would
  target_ = target;
  int err = ERROR_FILE_EXISTS;
  for (int n = 0; n < 100 && (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS); ++n) {
    path_ = new_file_name(target);
    err = create_named(path_.c_str(), fd_);
  }
  if (err != 0) path_.clear();
  return err;
}

/// A new file takes its folder's permissions.
NewFile::Failure NewFile::seal(const Look &) {
  if (fresh([this] { return _commit(fd_); }) != 0) return {Step::write, crt_failure()};
  if (!set_vanishing(handle_of(fd_), false)) // it stays once its handle closes
    return {Step::write, last_error()};
  if (const int err = close_descriptor(std::exchange(fd_, -1)); err != 0) return {Step::write, err};
  return {};
}

NewFile::Failure NewFile::swap_in(Files &files, std::string &displaced) {
  if (const int err = replace_keeping(files, path_.c_str(), target_, displaced); err != 0)
    return {Step::replace, err, "", held_open(err)};
  disarm(); // a stop from now on removes nothing: the name is gone
  path_.clear();
  return {};
}

int NewFile::abandon() noexcept {
  if (fd_ >= 0) _close(std::exchange(fd_, -1)); // the file vanishes with its handle
  if (path_.empty()) return 0;
  const int err = fresh([this] { return _unlink(path_.c_str()); }) == 0 ? 0 : crt_failure();
  disarm();
  path_.clear();
  return is_missing(err) ? 0 : err;
}

/// Written through: no folder needs a sync after it.
int Files::move_file(const char *from, const char *to, bool replacing) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(from, to, flags) != 0 ? 0 : last_error();
}

/// Windows has no exchange: a file is moved aside first, and the other then takes the free name.
int Files::exchange_files(const char *, const char *) { return kNoExchange; }

void hold_stops(bool held) {
  held ? AcquireSRWLockExclusive(&moving) : ReleaseSRWLockExclusive(&moving);
}

int Files::remove_file(const char *path) {
  if (DeleteFileA(path) != 0) return 0;
  const int err = last_error();
  return is_missing(err) ? 0 : err;
}

int Files::sync_folder() { return 0; } // every move was written through

/// Kept open while the run works: it lasts as long as the process, or until let go.
static HANDLE held_folder = nullptr;

void let_go_of_working_folder() {
  if (held_folder != nullptr) CloseHandle(std::exchange(held_folder, nullptr));
}

/// A named object for the folder, by its volume and index, so that every route to it finds the same
/// one; the system removes it as the last process that holds it ends.
int Files::hold_folder() {
  const HANDLE folder = CreateFileA(".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(folder, &info) != 0;
  const int err = known ? 0 : last_error();
  CloseHandle(folder);
  if (!known) return err;
  char name[64];
  std::snprintf(name, sizeof name, "Local\\tarvello-%08lx-%08lx%08lx", info.dwVolumeSerialNumber,
                info.nFileIndexHigh, info.nFileIndexLow);
  let_go_of_working_folder(); // of a run before, in the same process, as the tests make
  held_folder = CreateMutexA(nullptr, FALSE, name);
  if (held_folder == nullptr) return last_error();
  return GetLastError() == ERROR_ALREADY_EXISTS ? kFolderBusy : 0;
}

Look look(int fd) { return look_of(handle_of(fd)); }

Look look(const char *path, Link link) {
  if (link == Link::itself) return look_itself(path);
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Look failed;
    failed.err = failed_look();
    return failed;
  }
  const Look found = look_of(handle);
  CloseHandle(handle);
  return found;
}

long read_some(int fd, char *data, std::size_t size) {
  if (fd == kStdin && is_terminal(kStdin)) return read_typed(data, size);
  const int got = fresh([&] { return _read(fd, data, chunk(size)); });
  if (got >= 0) return got;
  // A pipe whose writer has gone is the end of the input, as on POSIX.
  return _doserrno == ERROR_BROKEN_PIPE ? 0 : -static_cast<long>(crt_failure());
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int put = fresh([&] { return _write(fd, bytes.data(), chunk(bytes.size())); });
    if (put <= 0)
      return put < 0 ? crt_failure()
                     : ERROR_WRITE_FAULT; // no progress, no reason: a retry could spin
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

int close_descriptor(int fd) {
  return fresh([&] { return _close(fd); }) == 0 ? 0 : crt_failure();
}

/// A real console only: _isatty also holds for the NUL device.
bool is_terminal(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(handle_of(fd), &mode) != 0;
}

std::string describe_error(int err) {
  if (err == from_errno(EISDIR))
    return "a folder"; // which Windows refuses as a denied access, with no word of its own
  if (err >= kFromErrno) return std::strerror(err - kFromErrno);
  wchar_t *text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(err), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  std::string described = size > 0 ? utf8_of({text, size}) : "";
  LocalFree(text);
  described.erase(described.find_last_not_of("\r\n .") +
                  1); // one line, with no full stop before what follows
  return described.empty() ? "error " + std::to_string(err) : described;
}

/// The C runtime's words where the system has its own: the system's.
int error_code_of(const std::error_code &failed) {
  if (failed.category() != std::generic_category()) return failed.value();
  switch (const int err = failed.value()) {
  case ENOENT: return ERROR_FILE_NOT_FOUND;
  case EACCES: return ERROR_ACCESS_DENIED;
  case ENOTDIR: return ERROR_DIRECTORY;
  default: return from_errno(err);
  }
}

bool is_missing(int err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == from_errno(ENOENT);
}

bool lies_with_the_system(int err) {
  for (const long file : std::initializer_list<long>{
           0, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
           ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_INVALID_NAME,
           ERROR_FILENAME_EXCED_RANGE, ERROR_DIRECTORY, ERROR_CANT_RESOLVE_FILENAME,
           kFromErrno + ENOENT, kFromErrno + EACCES, kFromErrno + EISDIR})
    if (err == file) return false; // a cause that lies with the file
  return true;
}

std::string native_path(std::string_view path) {
  std::string native(path);
  for (char &c : native) c = c == '/' ? '\\' : c;
  return native;
}

bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> arguments(int argc, const char *const *argv) {
  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr)
    return {argv + (argc > 0 ? 1 : 0), argv + argc}; // the system's own reading, in its code page
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) {
    std::string &arg = args.emplace_back(utf8_of(wide[i]));
    // cmd ends a quoted folder with \", which keeps the quote, and leaves blanks where redirections
    // stood.
    if (const std::size_t end = arg.find_last_not_of(' ');
        end != std::string::npos && arg[end] == '"')
      arg.erase(end);
  }
  LocalFree(wide);
  return args;
}

HelpWords help_words() {
  return {"Usage: tarvello [FOLDER | FOLDER\\ai.obj] | [--help | -h | /? | --version]",
          "README.txt, which comes with the tool",
          "the answers ended (Ctrl+Z, or the end of the file) before a number was given",
          {"the file after <", "the file after >", "the file after 2>"}};
}

bool window_closes_with_the_tool() {
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1 && is_terminal(kStdin);
}

void drop_console_input() {
  if (console_input() != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(console_input());
}

long read_console_input(char *data, std::size_t size) {
  DWORD got = 0;
  if (console_input() == INVALID_HANDLE_VALUE ||
      ReadConsoleA(console_input(), data, static_cast<DWORD>(size), &got, nullptr) == 0)
    return -1;
  return static_cast<long>(got);
}

bool is_native_help_switch(std::string_view arg) { return arg == "/?"; }
bool is_option(std::string_view arg) {
  return !arg.empty() && (arg.front() == '-' || arg.front() == '/');
}

} // namespace tarvello::platform
