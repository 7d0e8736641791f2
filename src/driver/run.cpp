#include "driver/run.h"

#include "driver/arguments.h"
#include "driver/guard.h"
#include "driver/report.h"
#include "driver/rules.h"
#include "io/error.h"

#include <new>

namespace tarvello {

/// The first line is copied as it stands, and noted where a rule would have
/// changed it; every later line goes through the rules.
static void convert(RunState &st, OutBuffer &screen) {
  const byte_scan::Padded first = st.in.read_line();
  if (const Rule rule = choose_rule(first).rule; rule_changes(rule, first))
    st.doubts.first_line = rule;
  st.out.put_line(first);
  while (!st.in.at_end()) {
    rewrite_line(st, st.in.read_line());
    st.line_count.next();
    screen.put_padded(st.line_count.text());
  }
}

static void run(const Console &console, OutBuffer &screen, OutputFile &fixed,
                platform::Files &files) {
  RunState st(fixed); // on the stack: about 2 KiB, as its blocks are on the heap
  const platform::Look listing = open_run_files(st.in, fixed, files);
  print_banner(screen);
  screen.flush(); // every table warning stands between the banner and the first question
  check_tables(st.tables, console.err);
  st.Lx = ask_offset("Start writing from entry (Lxx): ", console, screen);
  st.Sx = ask_offset("Start writing from entry (Sxx): ", console, screen);
  st.doubts.left_over = warn_of_left_over(console);
  fixed.start();
  convert(st, screen);
  refuse_changed_listing(st.in, listing, files);
  st.out.flush();
  screen.flush(); // before the result is in place, so that a failed write leaves ai_fixed.obj empty
  report_end(st.tables, st.doubts, kListing, console.err);
  fixed.commit(examine_target(files)); // its warnings end the report
  message::print_error(console.err, result_held(st.doubts));
}

/// Shows an error where it harms nothing, after the progress already made.
static void report_error(const Console &console, OutBuffer &screen, const std::string &text,
                         Fatal::Shown shown = Fatal::Shown::on_stderr) {
  try {
    if (shown == Fatal::Shown::on_stdout) screen.put(message::error_line(text));
    screen.flush();
  } catch (const std::exception &) {
    // Standard output is lost; the error below still goes to stderr.
  }
  if (shown == Fatal::Shown::on_stderr) message::print_error(console.err, text);
}

int run_conversion(const Console &console, const std::vector<std::string_view> &args) {
  OutBuffer screen(console.out);
  // Here, so that every error, whatever raised it, says where the last result is.
  platform::Files files;
  OutputFile fixed(kFixed, kBackup, console.err, files);
  try {
    if (const auto information = information_requested(args)) {
      screen.put(*information); // before any file is opened
    } else {
      enter_folder_given(args, kListing);
      run(console, screen, fixed, files);
    }
    screen.flush();
    return 0;
  } catch (const std::exception &e) { // the run's own errors; any other is still one line
    const auto *fatal = dynamic_cast<const Fatal *>(&e);
    const bool memory = dynamic_cast<const std::bad_alloc *>(&e) != nullptr;
    report_error(console, screen,
                 (memory ? std::string(message::kOutOfMemory) : e.what()) + fixed.whereabouts(),
                 fatal != nullptr ? fatal->shown() : Fatal::Shown::on_stderr);
  }
  return 1;
}

} // namespace tarvello
