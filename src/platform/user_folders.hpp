// The player's base folders of the freedesktop layout, read from the
// environment on every call. A value that is not an absolute path is ignored,
// as the layout asks, so no answer depends on the current folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// $HOME; nothing when it is unset or not absolute.
std::optional<std::filesystem::path> user_home_folder();
// `variable` ("XDG_CONFIG_HOME"), or $HOME/`below_home` (".config") when that
// is unset or not absolute; nothing when neither gives an absolute path.
std::optional<std::filesystem::path> user_base_folder(const char* variable, std::string_view below_home);
