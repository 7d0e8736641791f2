#include "io/output_file.h"

#include "io/error.h"

#include <exception>
#include <utility>
#include <vector>

namespace tarvello {

using platform::Look;
using Step = platform::NewFile::Step;

/// The part of the old file that a step failed to carry over, as in "cannot keep the group of".
static std::string part_of(const platform::NewFile::Failure &failed) {
  switch (failed.step) {
  case Step::owner: return "the owner of";
  case Step::group: return "the group of";
  case Step::access_list: return "the access list of";
  case Step::attribute:
    return failed.attribute.empty() ? "the attributes of"
                                    : "the attribute " + failed.attribute + " of";
  default: return "the permissions of";
  }
}

/// "cannot create a new file in FOLDER: CAUSE", for the run's own new file.
static std::string cannot_create(int err) {
  const std::string folder = message::in_folder();
  return "cannot create a new file" + (folder.empty() ? " in the working folder" : folder) + ": " +
         Cause::system(err).text();
}

OutputFile::Displaced OutputFile::judged(const std::string &name) const {
  if (name.empty()) return Displaced::nothing;
  const Look facts = files_.look(name.c_str(), platform::Link::itself);
  if (facts.kind == Look::Kind::regular && facts.size == 0) return Displaced::nothing;
  if (facts.kind != Look::Kind::missing) return Displaced::bytes;
  return facts.err == 0 ? Displaced::nothing : Displaced::unknown;
}

/// What a run set aside under a name of its own and could not put back, as SIGKILL or a loss of
/// power mid-move leaves it, may be the last result: named before anything moves.
void OutputFile::name_left_aside() {
  const std::string prefix = std::string(target_) + ".";
  const std::string_view part = platform::kPart;
  std::vector<std::string> names;
  if (const int err = files_.list_folder(names); err != 0)
    fail("list the files in", "the working folder", err);
  for (const std::string &name : names) {
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size() + part.size() &&
        std::string_view(name).substr(name.size() - part.size()) == part &&
        judged(name) == Displaced::bytes) {
      message::print_warning(warnings_, message::shown(name) +
                                            " holds what a run set aside or did not finish, maybe "
                                            "the last result: open it before you delete it");
    }
  }
}

void OutputFile::empty_target(const Look &old) {
  name_left_aside();
  start();
  swap_in(old);
  // One that cannot be looked at is kept too: the older backup is only set aside.
  if (judged(displaced_) != Displaced::nothing) keep_displaced();
}

/// The displaced file becomes the backup; the older backup is set aside, not overwritten, as it may
/// yet be an input reached by a route no look could see.
void OutputFile::keep_displaced() {
  aside_ = platform::new_file_name(backup_);
  if (const int err = files_.move_file(backup_, aside_.c_str(), false); err != 0) {
    aside_.clear();
    if (!platform::is_missing(err)) {
      put_back();
      fail("move aside", backup_, err);
    }
  }
  if (const int err = files_.move_file(displaced_.c_str(), backup_, false); err != 0) {
    put_back();
    fail("move aside", target_, err);
  }
  displaced_ = backup_;
}

void OutputFile::put_back() {
  std::string out; // what stood at the target, taken out
  const int err = !displaced_.empty()
                      ? platform::replace_keeping(files_, displaced_.c_str(), target_, out)
                  : stage_ == Stage::emptied ? platform::move_aside(files_, target_, out)
                                             : 0; // nothing stood there
  drop_or_name(out, "what another program wrote to " + message::shown(target_));
  if (err != 0) fail("put back", target_, err);
  stage_ = Stage::untouched;
  displaced_.clear();
  if (aside_.empty()) return;
  if (const int lost = files_.move_file(aside_.c_str(), backup_, false); lost != 0)
    fail("put back", backup_, lost);
  aside_.clear();
}

/// Removes `name`, a file the run set aside, where it holds nothing; else every error names it as
/// the file that holds `held`.
void OutputFile::drop_or_name(std::string name, const std::string &held) {
  if (judged(name) == Displaced::nothing) return remove_left(name);
  left_ += "; " + message::shown(name) + " holds " + held;
}

void OutputFile::settle() {
  remove_left(aside_);
  if (displaced_ != backup_) remove_left(displaced_); // the empty file that stood there
  sync();
  hold(false);
}

/// Removes a file the run set aside and needs no more; one that cannot be removed is a warning.
void OutputFile::remove_left(std::string &name) {
  if (name.empty()) return;
  if (const int err = files_.remove_file(name.c_str()); err != 0)
    message::print_warning(warnings_, message::cannot("remove", name, Cause::system(err)));
  name.clear();
}

void OutputFile::start() {
  if (const int err = file_->make(target_); err != 0) throw Fatal(cannot_create(err));
}

void OutputFile::write(std::string_view bytes) {
  if (const int err = file_->write(bytes); err != 0) fail("write", target_, err);
}

void OutputFile::commit(const Look &now) {
  swap_in(now);
  const Displaced found = judged(displaced_);
  // One that cannot be looked at may be the run's own empty file: it may not replace the backup.
  if (found == Displaced::unknown) {
    message::print_warning(warnings_, "cannot look at what " + message::shown(target_) +
                                          " held at the end; it is kept as " +
                                          message::shown(displaced_));
    displaced_.clear();
  }
  if (found == Displaced::bytes) {
    if (const int err = files_.move_file(displaced_.c_str(), backup_, true); err != 0) {
      throw Fatal(message::cannot("move aside", displaced_, Cause::system(err)) +
                  "; it holds what another program wrote to " + message::shown(target_) +
                  " during the run");
    }
    displaced_.clear();
    message::print_warning(warnings_,
                           message::shown(target_) +
                               " was written by another program during the run; what it held "
                               "is kept in " +
                               message::shown(backup_));
  }
  remove_left(displaced_); // the run's own empty file
  sync();
  hold(false);
}

void OutputFile::swap_in(const Look &from) {
  check(file_->seal(from));
  hold(true);
  std::string displaced; // set only once it went through: a failure keeps the account as it was
  const platform::NewFile::Failure failed = file_->swap_in(files_, displaced);
  // Another program took the free name meanwhile, and what stood there could not go back.
  if (failed.step != Step::none)
    drop_or_name(displaced, "what " + message::shown(target_) + " held");
  check(failed);
  displaced_ = std::move(displaced);
  stage_ = stage_ == Stage::untouched ? Stage::emptied : Stage::replaced;
}

/// Else a loss of power could bring back what stood there before.
void OutputFile::sync() {
  if (const int err = files_.sync_folder(); err != 0) fail("sync the folder of", target_, err);
  if (stage_ == Stage::replaced) stage_ = Stage::synced;
}

void OutputFile::check(const platform::NewFile::Failure &failed) {
  switch (failed.step) {
  case Step::none: return;
  case Step::write: fail("write", target_, failed.err);
  case Step::name: throw Fatal(cannot_create(failed.err));
  case Step::replace: fail("replace", target_, failed.err, failed.held_open);
  default: // a part of the old file
    throw Fatal(message::cannot("keep " + part_of(failed), target_,
                                failed.err != 0 ? Cause::system(failed.err)
                                                : Cause::own(Cause::Own::widened)));
  }
}

void OutputFile::fail(std::string_view verb, const char *name, int err, bool held_open) {
  throw Fatal(message::cannot(verb, name, Cause::system(err)) +
              (held_open ? "; another program may hold it open" : ""));
}

void OutputFile::hold(bool held) {
  if (held != holding_) platform::hold_stops(holding_ = held);
}

std::string OutputFile::whereabouts() const {
  std::string said = left_;
  if (!aside_.empty())
    said =
        "; the older " + message::shown(backup_) + " is kept as " + message::shown(aside_) + said;
  if (stage_ == Stage::replaced)
    return "; the new " + message::shown(target_) + " may not last through a loss of power" + said;
  if (stage_ != Stage::emptied) return said;
  // Said as the files are: another program may have written either since the run moved it.
  const std::string last = judged(displaced_) == Displaced::bytes ? displaced_ : backup_;
  if (judged(last) == Displaced::bytes)
    said = "; the last result is kept in " + message::shown(last) + said;
  const Look now = files_.look(target_, platform::Link::itself);
  if (now.kind == Look::Kind::regular && now.size == 0)
    said = "; " + message::shown(target_) + " is now empty" + said;
  return said;
}

OutputFile::~OutputFile() {
  const std::string name = file_->name();
  if (const int err = file_->abandon(); err != 0) {
    try {
      message::print_warning(warnings_, message::cannot("remove", name, Cause::system(err)));
    } catch (const std::exception &) {
      // Out of memory as the run ends: the error that ends it is still shown.
    }
  }
  hold(false); // once the error is shown: a stop that came meanwhile ends the process now
}

} // namespace tarvello
