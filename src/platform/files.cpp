// The part of the working folder's interface that the standard library does alike on every
// platform.
#include "platform/platform.h"

#include <filesystem>

namespace tarvello::platform {

int Files::list_folder(std::vector<std::string> &names) {
  std::error_code failed;
  std::filesystem::directory_iterator at;
  do at = std::filesystem::directory_iterator(".", failed); // an interrupted call is made again
  while (failed == std::errc::interrupted);
  for (const std::filesystem::directory_iterator end; !failed && at != end; at.increment(failed))
    names.push_back(at->path().filename().u8string());
  return error_code_of(failed);
}

} // namespace tarvello::platform
