#pragma once

#include "io/out_buffer.h"
#include "platform/platform.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvello {

/// The run's output, put in the target's place only when whole; the target is never
/// opened, and one that holds bytes is first moved, untouched, to `backup`. Here are
/// the stages and what a failure at each says; the platform's NewFile does the work.
class OutputFile : public Sink {
public:
  /// A new file that cannot be removed is a warning on `warnings`.
  OutputFile(const char *target, const char *backup, std::ostream &warnings)
      : target_(target), backup_(backup), warnings_(warnings) {}
  ~OutputFile() override; ///< abandons a new file that was not put in place
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Each throws Fatal, whose message says where the last result is.
  /// Puts an empty file in the target's place, carrying over what the platform
  /// keeps of `old`, what stands there now, moved to `backup` if it holds bytes.
  void empty_target(const platform::NameFacts &old);
  /// Puts the old target back from `backup`, in the place of the empty file.
  void put_back();
  /// Makes the new file that write() fills.
  void start();
  void write(std::string_view bytes) override;
  /// Puts the new file, synced, in the target's place, carrying over what the
  /// platform keeps of `now`, what stands there now, and syncs the folder.
  void commit(const platform::NameFacts &now);

private:
  /// What the target holds now.
  enum class Stage { untouched, moved, emptied, replaced };

  void put_in_place(const platform::NameFacts &from, const char *backup);
  [[noreturn]] void fail(std::string_view verb, const char *name, int err, bool held_open = false);
  [[noreturn]] void fail_with(const std::string &text);

  const char *target_;
  const char *backup_;
  std::ostream &warnings_;
  platform::NewFile file_;
  bool backed_up_ = false; ///< whether the target's last bytes stand at the backup name
  Stage stage_ = Stage::untouched;
};

} // namespace tarvello
