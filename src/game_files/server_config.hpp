// server_config.json: the three servers' endpoints, with a built-in default.
#pragma once

#include "game_files/model.hpp"
#include "utils/result.hpp"

inline constexpr const char* server_config_file_name = "server_config.json";

ServerConfig default_server_config();
// Writes the default file unless a non-empty one exists.
Status init_server_config();
// init, then read and parse; an unparsable file is replaced by the default.
Result<ServerConfig> load_server_config();
Status restore_default_server_config();
