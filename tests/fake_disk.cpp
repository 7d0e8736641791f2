#include "fake_disk.h"

#include <cerrno>

namespace tarvello::testing {
namespace {

using Failure = platform::NewFile::Failure;
using Step = platform::NewFile::Step;

/// The run's new file, under a name of its own from the start, as where no file can be unnamed.
class FakeNewFile : public platform::NewFile {
public:
  explicit FakeNewFile(FakeDisk &disk) : disk_(disk) {}
  ~FakeNewFile() override { abandon(); }
  FakeNewFile(const FakeNewFile &) = delete;
  FakeNewFile &operator=(const FakeNewFile &) = delete;

  int make(const char *target) override {
    target_ = target;
    if (const int err = disk_.failed("make"); err != 0) return err;
    path_ = platform::new_file_name(target);
    disk_.files[path_];
    return 0;
  }
  int write(std::string_view bytes) override {
    disk_.files[path_] += bytes;
    return disk_.failed("write");
  }
  Failure seal(const platform::Look &) override {
    const int err = disk_.failed("seal");
    return err != 0 ? Failure{Step::write, err} : Failure{};
  }
  Failure swap_in(platform::Files &files, std::string &displaced) override {
    if (const int err = platform::replace_keeping(files, path_.c_str(), target_, displaced))
      return {Step::replace, err};
    path_.clear();
    return {};
  }
  int abandon() noexcept override {
    disk_.files.erase(path_);
    path_.clear();
    return 0;
  }

private:
  FakeDisk &disk_;
};

} // namespace

int FakeDisk::failed(std::string_view call) {
  const int nth = ++counts_[std::string(call)];
  return before ? before(call, nth) : 0;
}

platform::Look FakeDisk::look(const char *path, platform::Link) {
  platform::Look found;
  found.err = failed("look");
  const auto file = files.find(path);
  if (found.err == 0 && file != files.end()) {
    found.kind = platform::Look::Kind::regular;
    found.size = static_cast<std::int64_t>(file->second.size());
  }
  return found;
}

int FakeDisk::move_file(const char *from, const char *to, bool replacing) {
  if (const int err = failed("rename"); err != 0) return err;
  const auto file = files.find(from);
  if (file == files.end()) return ENOENT;
  if (!replacing && files.count(to) != 0) return EEXIST;
  std::string bytes = std::move(file->second);
  files.erase(file);
  files[to] = std::move(bytes);
  return 0;
}

int FakeDisk::exchange_files(const char *a, const char *b) {
  if (const int err = failed("rename"); err != 0) return err;
  if (files.count(a) == 0 || files.count(b) == 0) return ENOENT;
  std::swap(files[a], files[b]);
  return 0;
}

int FakeDisk::remove_file(const char *path) {
  if (const int err = failed("remove"); err != 0) return err;
  files.erase(path);
  return 0;
}

std::unique_ptr<platform::NewFile> FakeDisk::new_file() {
  return std::make_unique<FakeNewFile>(*this);
}

int FakeDisk::list_folder(std::vector<std::string> &names) {
  if (const int err = failed("list"); err != 0) return err;
  for (const auto &file : files) names.push_back(file.first);
  return 0;
}

} // namespace tarvello::testing
