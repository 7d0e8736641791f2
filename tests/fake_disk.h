#pragma once

// A working folder in memory, behind the same interface as the disk: the output file's steps run
// on it in one process, and any call of theirs can fail, or come after another program's step.

#include "platform/platform.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tarvello::testing {

class FakeDisk : public platform::Files {
public:
  /// Called before each call with its kind ("look", "rename" for a move or an exchange, "remove",
  /// "make", "write", "seal", "sync", "list") and its count among calls of that kind, from 1;
  /// returns the error to fail it with, or 0.
  std::function<int(std::string_view call, int nth)> before;
  std::map<std::string, std::string> files; ///< each name and the bytes it holds

  platform::Look look(const char *path, platform::Link link) override;
  int move_file(const char *from, const char *to, bool replacing) override;
  int exchange_files(const char *a, const char *b) override;
  int remove_file(const char *path) override;
  std::unique_ptr<platform::NewFile> new_file() override;
  int sync_folder() override { return failed("sync"); }
  int list_folder(std::vector<std::string> &names) override;

  /// The error `before` gives the next call of `call`'s kind.
  int failed(std::string_view call);

private:
  std::map<std::string, int, std::less<>> counts_;
};

} // namespace tarvello::testing
