// The script that gives the page its bridge globals before any page script runs.
#pragma once

#include <string>
#include <string_view>

// Page globals the front end relies on.
inline constexpr std::string_view bridge_global = "__LAUNCHER_IPC__";
inline constexpr std::string_view os_global = "__LAUNCHER_OS__";

// `channel`: the message handler's name; `token`: the secret the native side
// expects on every message; `platform`: the OS name.
std::string bridge_script(std::string_view channel, std::string_view token, std::string_view platform);
