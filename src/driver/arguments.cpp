#include "driver/arguments.h"

#include "io/error.h"
#include "platform/platform.h"

#include <filesystem>
#include <fstream>

namespace tarvello {

namespace fs = std::filesystem;

constexpr const char *kVersion = "tarvello " TARVELLO_VERSION "\n";

/// The help, with its paths and switches as this platform writes them.
static std::string help() {
  const platform::HelpWords words = platform::help_words();
  return std::string(words.usage) + "\n\n" +
         platform::native_path(
             "Rewrites the script listing ai.obj in the working directory, or in the FOLDER\n"
             "given (or the folder of the ai.obj given), into ai_fixed.obj:\n"
             "adds the two offsets you type to every label number (Lxx) and string number\n"
             "(Sxx), and fixes function, handler, event and id references from the tables\n"
             "vars/function.txt, vars/handler.txt, vars/push_event.txt and vars/fetch_id.txt.\n"
             "\n"
             "Files:\n"
             "  ai.obj            the listing, read and never changed\n"
             "  ai_fixed.obj      the result: emptied as a run starts, whole at its end\n"
             "  ai_fixed.obj.bak  the last result, moved there whole as a run starts\n"
             "  vars/*.txt        the four reference tables, read\n"
             "One run at a time works in a folder; nothing that holds bytes is destroyed.\n"
             "\n"
             "Dialogue: after the banner, answer \"Start writing from entry (Lxx): \" and\n"
             "\"Start writing from entry (Sxx): \" with whole numbers; both may be typed on one\n"
             "line. One progress line follows for each pass over the listing. At the end,\n"
             "warnings list the reference lines that no table could fix, entries that an\n"
             "earlier rule took, lines that miss a rule only by their white space, operands\n"
             "with no entry and numbers with two; a last line says where the next listing\n"
             "starts.\n"
             "\n"
             "Exit status: 0 when the whole listing was rewritten, 1 after an error, which is\n"
             "shown in one line.\n"
             "\n"
             "Full documentation: ") +
         std::string(words.documentation) + ".\n";
}

/// The one argument that is no option, if there is one. Words past the first may be one folder
/// whose name holds blanks, split where no quotes held it together.
static std::string_view folder_word(const std::vector<std::string_view> &args) {
  std::vector<std::string_view> words;
  for (const std::string_view arg : args)
    if (!platform::is_option(arg))
      words.push_back(arg); // an option was answered or refused before this
  if (words.size() < 2) return words.empty() ? "" : words[0];
  std::error_code unknown;
  if (fs::exists(fs::u8path(words[0].begin(), words[0].end()), unknown) &&
      fs::exists(fs::u8path(words[1].begin(), words[1].end()), unknown)) // two items dropped
    throw Fatal(std::string(words[1]) + ": " + message::give() + " one folder at a time");
  std::string joined(words[0]);
  for (std::size_t i = 1; i < words.size(); ++i) joined += " " + std::string(words[i]);
  throw Fatal(std::string(words[1]) +
              ": give one folder only; put a name with blanks in quotes: tarvello \"" + joined +
              "\"");
}

/// Whether the file `path` holds answers, numbers and white space alone, as
/// when the "<" before it was forgotten.
static bool holds_answers(const fs::path &path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(4096, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  return start.find_first_of("0123456789") != std::string::npos &&
         start.find_first_not_of("0123456789+- \t\r\n") == std::string::npos;
}

std::optional<std::string> information_requested(const std::vector<std::string_view> &args) {
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h" || platform::is_native_help_switch(arg)) return help();
    if (arg == "--version") return kVersion;
    if (platform::is_option(arg)) {
      // A misspelt request must not start a run.
      throw Fatal("unknown option \"" + std::string(arg) + "\"; see tarvello --help");
    }
  }
  return std::nullopt;
}

void enter_folder_given(const std::vector<std::string_view> &args, const char *listing) {
  const std::string_view word = folder_word(args);
  if (word.empty()) return;
  const fs::path given = fs::u8path(word.begin(), word.end());
  std::error_code unknown;
  fs::path folder = given;
  if (!fs::is_directory(given, unknown) &&
      platform::same_name(given.filename().u8string(), listing)) {
    folder = given.has_parent_path() ? given.parent_path() : fs::path(".");
  } else if (fs::is_regular_file(given, unknown) &&
             holds_answers(given)) { // never a FIFO, which could wait
    throw Fatal(std::string(word) + ": to give answers from a file: tarvello < " +
                std::string(word));
  } else if (!fs::is_directory(given, unknown) && fs::exists(given, unknown)) {
    // Explorer shows "ai.obj" for "ai.obj.txt".
    const bool hidden = message::one_more_extension(given.filename().u8string(), listing);
    throw Fatal(
        std::string(word) + ": the listing is always " + message::shown(listing) + "; " +
        message::give() + " its folder instead" +
        (hidden ? " (Windows may hide its last extension: rename it " + std::string(listing) + ")"
                : ""));
  } // else a folder, or what the system will say is none
  fs::current_path(folder, unknown);
  if (unknown) {
    throw Fatal(message::cannot("open the folder", folder.u8string(),
                                Cause::system(platform::error_code_of(unknown))));
  }
}

} // namespace tarvello
