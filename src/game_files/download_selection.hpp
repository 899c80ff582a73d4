// Which manifest entries a download fetches. The game client's login
// configuration is written by the launcher itself and is never downloaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game_files/model.hpp"

using GameFileRefs = std::vector<const GameFile*>;

// Every entry but the login configuration file, in manifest order.
GameFileRefs exclude_login_config_file(const std::vector<GameFile>& files);
std::size_t count_downloadable_files(const std::vector<GameFile>& files);

// Entries whose path equals a requested name byte for byte, in manifest
// order, each once.
GameFileRefs select_requested_files(const std::vector<GameFile>& files, const std::vector<std::string>& requested);

// Entries that a repair list names, in manifest order, each once: a name
// matches an entry exactly, after turning every "\" into "/" on both sides,
// or after that and full Unicode lower-casing. Every name is prepared once,
// so the cost grows with the list plus the manifest, not their product.
GameFileRefs select_repair_files(const std::vector<GameFile>& files, const std::vector<std::string>& requested);

// For a list that selected nothing: each requested name paired with every
// manifest path (the login configuration file included) that equals it after
// turning "\" into "/", or after full Unicode lower-casing.
std::vector<std::pair<std::string, std::string>> near_miss_pairs(const std::vector<std::string>& requested,
                                                                 const std::vector<GameFile>& files);
