// pelrune_login.cfg: the game client's login configuration, which the
// launcher writes into the install directory before each launch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view login_config_file_name = "pelrune_login.cfg";

// The three lines the client reads, with no line feed after the last.
std::string login_config_content(std::string_view login_address, std::uint16_t login_port);
