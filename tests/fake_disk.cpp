/*
 * FakeDisk keeps a working folder as a map from names to File records, and every call first asks
 * `failed`, so a test's `before` hook can fail any step with the error it returns. FakeNewFile
 * makes the new file under the name platform::new_file_name gives and appends its writes to that
 * entry. Its swap_in leaves the renaming to platform::replace_keeping on the Files it is given.
 * Reading needs a real descriptor, so open_for_reading copies the bytes into a scratch folder and
 * records the descriptor in opened_, which look(int) answers from.
 */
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
  // abandon erases whatever entry path_ names, so a new file that was never swapped in does not
  // outlive this object.
  ~FakeNewFile() override { abandon(); }
  FakeNewFile(const FakeNewFile &) = delete;
  FakeNewFile &operator=(const FakeNewFile &) = delete;

  int make(const char *target) override {
    target_ = target;
    path_ = platform::new_file_name(target);
    // A refused make clears path_ and creates no entry.
    if (const int err = disk_.failed("make", path_); err != 0) {
      path_.clear();
      return err;
    }
    // operator[] creates an empty entry with a fresh index, or keeps one already under that name.
    disk_.files[path_];
    return 0;
  }
  int write(std::string_view bytes) override {
    // The bytes are appended before the hook is asked, so a failed write still leaves them in the
    // file.
    disk_.files[path_].bytes += bytes;
    return disk_.failed("write", path_);
  }
  Failure seal(const platform::Look &) override {
    const int err = disk_.failed("seal", path_);
    // A refused seal is reported as a failure of the write step.
    return err != 0 ? Failure{Step::write, err} : Failure{};
  }
  Failure swap_in(platform::Files &files, std::string &displaced) override {
    if (const int err = platform::replace_keeping(files, path_.c_str(), target_, displaced))
      return {Step::replace, err};
    // After a successful swap, path_ no longer names the file, so the destructor's abandon leaves
    // it alone.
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

/// The device every file of the fake disk is on: none of the system's.
constexpr std::uint64_t kDevice = 0xFA4ED15C;

/// What a look finds of `file`.
static platform::Look look_of(const FakeDisk::File &file) {
  platform::Look found;
  found.kind = platform::Look::Kind::regular;
  found.device = kDevice;
  found.index = file.index;
  found.size = static_cast<std::int64_t>(file.bytes.size());
  return found;
}

const FakeDisk::File *FakeDisk::find(const std::string &path, bool follow) const {
  std::string name = path;
  // Eight hops bound a chain of links, so a loop such as a→b→a ends in nullptr.
  for (int hops = 0; hops < 8; ++hops) {
    const auto file = files.find(name);
    if (file == files.end()) return nullptr;
    if (!follow || file->second.link.empty()) return &file->second;
    name = file->second.link;
  }
  return nullptr;
}

platform::Look FakeDisk::look(const char *path, platform::Link link) {
  platform::Look found;
  found.err = failed("look", path);
  // When the hook fails, nothing is looked up and the result carries only the error.
  const File *file = found.err == 0 ? find(path, link == platform::Link::followed) : nullptr;
  if (file == nullptr) return found;
  if (!file->link.empty()) found.kind = platform::Look::Kind::link;
  // A link reached without following reports only its kind; a file reports what look_of finds.
  return file->link.empty() ? look_of(*file) : found;
}

platform::Look FakeDisk::look(int fd) {
  const auto file = opened_.find(fd);
  // A descriptor this disk did not open is looked at on the real system.
  if (file == opened_.end()) return platform::look(fd);
  platform::Look found;
  found.err = failed("look", file->second.first);
  // The file is reported as it was when opened; later changes to `files` are not seen.
  return found.err != 0 ? found : look_of(file->second.second);
}

int FakeDisk::move_file(const char *from, const char *to, bool replacing) {
  // The hook is asked with the destination name before any check.
  if (const int err = failed("rename", to); err != 0) return err;
  const auto file = files.find(from);
  if (file == files.end()) return ENOENT;
  if (!replacing && files.count(to) != 0) return EEXIST;
  // Moving the record keeps its index, so a look afterwards tells the same file.
  File moved = std::move(file->second);
  files.erase(file);
  files[to] = std::move(moved);
  return 0;
}

int FakeDisk::exchange_files(const char *a, const char *b) {
  if (const int err = failed("rename", b); err != 0) return err;
  if (!exchanges) return platform::kNoExchange;
  if (files.count(a) == 0 || files.count(b) == 0) return ENOENT;
  std::swap(files[a], files[b]);
  return 0;
}

int FakeDisk::remove_file(const char *path) {
  if (const int err = failed("remove", path); err != 0) return err;
  // Removing a name that is absent still succeeds.
  files.erase(path);
  return 0;
}

int FakeDisk::open_for_reading(const char *path, int &fd) {
  if (const int err = failed("open", path); err != 0) return err;
  const File *file = find(path, true);
  if (file == nullptr) return ENOENT;
  // The scratch copy is named by the file's index, so reopening the same file overwrites its
  // earlier copy.
  const std::string copy = std::to_string(file->index);
  scratch_.write(copy, file->bytes);
  const int err = platform::open_for_reading((scratch_.path() / copy).string().c_str(), false, fd);
  if (err == 0) opened_[fd] = {path, *file};
  return err;
}

std::unique_ptr<platform::NewFile> FakeDisk::new_file() {
  return std::make_unique<FakeNewFile>(*this);
}

int FakeDisk::list_folder(std::vector<std::string> &names) {
  if (const int err = failed("list", "."); err != 0) return err;
  // Names arrive in the map's sorted order, links included, appended to what `names` already
  // holds.
  for (const auto &file : files) names.push_back(file.first);
  return 0;
}

} // namespace tarvello::testing
