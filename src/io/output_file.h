#pragma once

#include "io/out_buffer.h"
#include "platform/platform.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace tarvello {

/// The run's output, put in the target's place only when whole; the target is
/// never opened, and one that holds bytes is first moved, untouched, to its
/// backup name. Here are the stages and what a failure at each says; the
/// platform's NewFile does the work.
class OutputFile : public Sink {
public:
  /// `target` and `backup` are names in the working folder; a new file that
  /// cannot be removed is a warning on `warnings`.
  OutputFile(const char *target, const char *backup, std::ostream &warnings)
      : target_(target), backup_(backup), warnings_(warnings) {}
  /// Abandons a new file that was not put in place: closed and removed.
  ~OutputFile() override;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  /// Puts an empty file of the run's own in the target's place, carrying
  /// over what the platform keeps of `old`, what stands there now, after
  /// moving `old` to the backup name if it holds bytes. Throws Fatal, with
  /// the target as it was, unless the message says where it is.
  void empty_target(const platform::NameFacts &old);
  /// Puts the old target back from the backup name, in the place of the
  /// empty file. Throws Fatal.
  void put_back();
  /// Makes the new file that write() fills. Throws Fatal.
  void start();
  void write(std::string_view bytes) override;
  /// Puts the new file, synced and closed, in the target's place, carrying
  /// over what the platform keeps of `now`, what stands there now, and makes
  /// the folder's new name last. Throws Fatal, and the target stays empty
  /// unless the message says otherwise.
  void commit(const platform::NameFacts &now);

private:
  /// What the target holds now, as a failure's message says.
  enum class Stage { untouched, moved, emptied, replaced };

  void put_in_place(const platform::NameFacts &from, const char *backup);
  [[noreturn]] void fail(std::string_view verb, const char *name, int err, bool held_open = false);
  [[noreturn]] void fail_with(const std::string &text);
  void abandon() noexcept;

  const char *target_;
  const char *backup_;
  std::ostream &warnings_;
  platform::NewFile file_;
  bool backed_up_ = false; ///< whether the target's last bytes stand at the backup name
  Stage stage_ = Stage::untouched;
};

} // namespace tarvello
