#include "io/output_file.h"

#include "io/error.h"

#include <exception>

namespace tarvello {

using platform::Carry;
using Step = platform::NewFile::Step;

/// What could not be carried over, as in "cannot keep the group of ai_fixed.obj: Operation not permitted".
static std::string not_kept(const Carry &carried, const char *target) {
  const std::string attribute = "the attribute " + carried.attribute + " of";
  const std::string_view part = carried.part == Carry::Part::owner         ? "the owner of"
                                : carried.part == Carry::Part::group       ? "the group of"
                                : carried.part == Carry::Part::access_list ? "the access list of"
                                : carried.part == Carry::Part::attribute   ? std::string_view(attribute)
                                                                           : "the permissions of";
  return message::cannot("keep " + std::string(part), target,
                         carried.err != 0 ? Cause::system(carried.err) : Cause::own(Cause::Own::widened));
}

/// "cannot create a new file in FOLDER: CAUSE", for the run's own new file.
static std::string cannot_create(int err) {
  const std::string folder = message::in_folder();
  return "cannot create a new file" + (folder.empty() ? " in the working folder" : folder) + ": " +
         Cause::system(err).text();
}

void OutputFile::empty_target(const platform::NameFacts &old) {
  start();
  put_in_place(old, old.kind == platform::NameFacts::Kind::regular && old.size > 0 ? backup_ : nullptr);
}

void OutputFile::put_back() {
  if (backed_up_) {
    if (const int err = platform::replace_file(backup_, target_); err != 0) fail("replace", target_, err);
    backed_up_ = false;
  }
  stage_ = Stage::untouched;
}

void OutputFile::start() {
  if (const int err = file_.make(target_); err != 0) fail_with(cannot_create(err));
}

void OutputFile::write(std::string_view bytes) {
  if (const int err = file_.write(bytes); err != 0) fail("write", target_, err);
}

void OutputFile::commit(const platform::NameFacts &now) { put_in_place(now, nullptr); }

void OutputFile::put_in_place(const platform::NameFacts &from, const char *backup) {
  const platform::NewFile::Failure failed = file_.commit(from, target_, backup);
  if (backup != nullptr && (failed.step == Step::none || failed.step > Step::move_aside)) {
    backed_up_ = true;
    stage_ = Stage::moved;
  }
  if (failed.step == Step::none || failed.step == Step::sync_folder)
    stage_ = stage_ == Stage::emptied ? Stage::replaced : Stage::emptied;
  switch (failed.step) {
  case Step::none: return;
  case Step::carry: fail_with(not_kept(failed.carried, target_));
  case Step::write: fail("write", target_, failed.err);
  case Step::name: fail_with(cannot_create(failed.err));
  case Step::move_aside: fail("replace", backup, failed.err, failed.held_open);
  case Step::replace: fail("replace", target_, failed.err, failed.held_open);
  case Step::sync_folder: // else a loss of power could bring back what stood there before
    fail("sync the folder of", target_, failed.err);
  }
}

void OutputFile::fail(std::string_view verb, const char *name, int err, bool held_open) {
  fail_with(message::cannot(verb, name, Cause::system(err)) +
            (held_open ? "; another program may hold it open" : ""));
}

void OutputFile::fail_with(const std::string &text) {
  const std::string kept = backed_up_ ? "; the last result is kept in " + message::shown(backup_) : "";
  switch (stage_) {
  case Stage::untouched: throw Fatal(text);
  case Stage::moved: throw Fatal(text + kept);
  case Stage::emptied: throw Fatal(text + "; " + message::shown(target_) + " is now empty" + kept);
  case Stage::replaced:
    throw Fatal(text + "; the new " + message::shown(target_) + " may not last through a loss of power");
  }
  throw Fatal(text);
}

OutputFile::~OutputFile() {
  const std::string name = file_.name();
  if (const int err = file_.abandon(); err != 0) {
    try {
      message::print_warning(warnings_, message::cannot("remove", name, Cause::system(err)));
    } catch (const std::exception &) {
      // Out of memory as the run ends: the error that ends it is still shown.
    }
  }
}

} // namespace tarvello
