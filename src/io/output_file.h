#pragma once

#include "io/out_buffer.h"
#include "platform/platform.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace tarvello {

/// The run's output, put in the target's place only when whole. The target is
/// never opened, as a link could lead a write elsewhere: it is replaced. What
/// a replacement displaces is looked at where it went, under a name of the
/// run's own, and is never destroyed while it holds bytes: it becomes `backup`.
/// Here are the steps and how far the target got; the platform's NewFile does the work.
class OutputFile : public Sink {
public:
  /// A file that cannot be removed is a warning on `warnings`. Files are looked at and moved
  /// through `files`.
  OutputFile(const char *target, const char *backup, std::ostream &warnings, platform::Files &files)
      : target_(target), backup_(backup), warnings_(warnings), files_(files),
        file_(files.new_file()) {}
  ~OutputFile() override; ///< abandons a new file that was not put in place
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Each throws Fatal; whereabouts() tells what the error must add.
  /// Puts an empty file in the target's place, carrying over what the platform
  /// keeps of `old`, what was looked at there. What it displaces, if it holds
  /// bytes, becomes `backup`, and an older backup is set aside until settle()
  /// or put_back() says whether it may go. Every stop is held from the first move until the files
  /// moved stand at their names. First names what an earlier run left aside.
  void empty_target(const platform::Look &old);
  /// Puts back what empty_target() moved, the old target and the older backup, as they were, by
  /// the same steps: what it takes out of the target is kept and named if it holds bytes.
  void put_back();
  /// Removes what empty_target() set aside, now that the run may, and syncs the folder.
  void settle();
  /// Makes the new file that write() fills.
  void start();
  void write(std::string_view bytes) override;
  /// Puts the new file in the target's place, carrying over what the platform
  /// keeps of `now`, what stands there now. The run's own empty file, which it
  /// displaces, goes; a file that holds bytes instead, another run's result,
  /// becomes `backup`, with a warning. Syncs the folder.
  void commit(const platform::Look &now);
  /// What an error must add of the target and the backup: nothing before the target was touched.
  std::string whereabouts() const;

private:
  /// How far the target got: the whole account, from which every error's ending follows.
  enum class Stage { untouched, emptied, replaced, synced };

  /// What a replacement displaced, judged where it went: nothing to keep (an empty
  /// file, or none), bytes to keep, or a file that cannot be looked at.
  enum class Displaced { nothing, bytes, unknown };
  Displaced judged(const std::string &name) const;
  void name_left_aside();
  void swap_in(const platform::Look &from);
  void drop_or_name(std::string name, const std::string &held);
  void hold(bool held);
  void keep_displaced();
  void remove_left(std::string &name);
  void sync();
  void check(const platform::NewFile::Failure &failed);
  [[noreturn]] void fail(std::string_view verb, const char *name, int err, bool held_open = false);

  const char *target_;
  const char *backup_;
  std::ostream &warnings_;
  platform::Files &files_;
  std::unique_ptr<platform::NewFile> file_;
  Stage stage_ = Stage::untouched;
  std::string displaced_; ///< where what the new file displaced is now: a name of the run's own, or
                          ///< the backup
  std::string aside_;     ///< where the older backup is set aside, while it is there
  std::string left_;      ///< what every error must add of files left under names of the run's own
  bool holding_ = false;  ///< whether every stop is held
};

} // namespace tarvello
