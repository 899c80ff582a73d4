// The per-user configuration directory that holds server_config.json and
// download_state.json. Resolved anew on every call; resolving creates nothing.
#pragma once

#include <filesystem>
#include <optional>

// $XDG_CONFIG_HOME (or $HOME/.config when that is unset or not absolute)
// + "QuellmarVostrand/PelruneLauncher/config"; nothing when neither gives an
// absolute path.
std::optional<std::filesystem::path> launcher_config_dir();
