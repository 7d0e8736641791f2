#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

/// The text that --help, -h or --version (or the platform's own help switch)
/// asks for, from the first such argument; nothing when no argument asks.
/// Throws Fatal when an option that is none of these comes first; every
/// argument that is no option is ignored.
std::optional<std::string> information_requested(const std::vector<std::string_view> &args);

/// Makes the one argument that is no option, a folder or the ai.obj in it (as
/// dropped on the tool), name the working folder, as if the tool had been
/// started there. Throws Fatal, with nothing touched, for any other argument,
/// for more than one, and for a folder that cannot be entered.
void enter_folder_given(const std::vector<std::string_view> &args, const char *listing);

} // namespace tarvello
