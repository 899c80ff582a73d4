// The player's base folders of the freedesktop layout, read from the
// environment on every call. A value that is not an absolute path is ignored,
// as the layout asks, so no answer depends on the current folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

enum class UserFolder { config, data, cache, state };

// $HOME; nothing when it is unset or not absolute.
std::optional<std::filesystem::path> user_home_folder();
// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME or $XDG_STATE_HOME, or
// $HOME/.config, .local/share, .cache or .local/state when that is unset or
// not absolute; nothing when neither gives an absolute path.
std::optional<std::filesystem::path> user_folder(UserFolder kind);
// An application's own folder in that base folder: the base + `application`.
std::optional<std::filesystem::path> user_application_folder(UserFolder kind, std::string_view application);
