#pragma once

// A working folder in memory, behind the same interface as the disk: the guard's and the output
// file's steps run on it in one process, and any call of theirs can fail, or come after another
// program's step.

#include "platform/platform.h"
#include "test_support.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tarvello::testing {

class FakeDisk : public platform::Files {
public:
  /// A file: its bytes, and the index that tells it, which a move keeps; or a symbolic link.
  struct File {
    File(std::string bytes = "") : bytes(std::move(bytes)) {} // NOLINT: rows give text
    File(const char *bytes) : File(std::string(bytes)) {}     // NOLINT: the same
    static File link_to(std::string name) {
      File link;
      link.link = std::move(name);
      return link;
    }
    std::string bytes;
    std::uint64_t index = ++made;
    std::string link; ///< the name a symbolic link leads to, for one
    static inline std::uint64_t made = 0;
  };

  /// Called before each call with its kind ("look", "rename" for a move or an exchange, "remove",
  /// "open", "make", "write", "seal", "sync", "list", "hold") and the name it acts on ("." for the
  /// folder); returns the error to fail it with, or 0.
  std::function<int(std::string_view call, const std::string &path)> before;
  std::map<std::string, File> files;
  bool exchanges = true; ///< whether the file system can exchange two names

  platform::Look look(const char *path, platform::Link link) override;
  platform::Look look(int fd) override;
  int move_file(const char *from, const char *to, bool replacing) override;
  int exchange_files(const char *a, const char *b) override;
  int remove_file(const char *path) override;
  int open_for_reading(const char *path, int &fd) override;
  std::unique_ptr<platform::NewFile> new_file() override;
  int sync_folder() override { return failed("sync", "."); }
  int list_folder(std::vector<std::string> &names) override;
  int hold_folder() override { return failed("hold", "."); }

  /// The error `before` gives `call` on `path`.
  int failed(std::string_view call, const std::string &path) const {
    return before ? before(call, path) : 0;
  }

private:
  /// The file at `path`, through links where `follow`; none where it leads nowhere.
  const File *find(const std::string &path, bool follow) const;

  ScratchDir scratch_; ///< where a file opened to read is copied, for its descriptor
  std::map<int, std::pair<std::string, File>>
      opened_; ///< each such descriptor, and the file as it was opened
};

} // namespace tarvello::testing
