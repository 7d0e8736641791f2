// Preloaded into the tool by an end-to-end test: the folder can hold no file
// without a name, as on FUSE or NFS, and the first name the tool tries for its
// new file is taken, as a name planted ahead of it. A new file made other than
// for its user alone and exclusively fails, so the test sees it.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

// The C library names the parameters its own way.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int open(const char *path, int flags, ...) {
  using Open = int (*)(const char *, int, ...);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  static bool planted = false;
  va_list rest;
  va_start(rest, flags);
  const auto mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  errno = (flags & O_TMPFILE) == O_TMPFILE                                    ? EOPNOTSUPP
          : (flags & O_CREAT) != 0 && ((flags & O_EXCL) == 0 || mode != 0600) ? EINVAL
          : (flags & O_CREAT) != 0 && !planted                                ? EEXIST
                                                                              : 0;
  planted = planted || errno == EEXIST;
  return errno != 0 ? -1 : next(path, flags, mode);
}
