#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

/// The text that --help, -h or --version (or the platform's help switch) asks for,
/// or nothing. Throws Fatal when another option comes first.
std::optional<std::string> information_requested(const std::vector<std::string_view> &args);

/// Makes the one argument that is no option, a folder or the ai.obj in it (as
/// dropped on the tool), the working folder. Throws Fatal for any other argument.
void enter_folder_given(const std::vector<std::string_view> &args, const char *listing);

} // namespace tarvello
