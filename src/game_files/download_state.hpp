// download_state.json: the install state, written whole (indented) by the
// commands and as compact checkpoints by the download runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "game_files/model.hpp"

inline constexpr const char* download_state_file_name = "download_state.json";

// Writes the 4-key compact checkpoint: whether it was written. Reports
// nothing.
bool save_download_checkpoint(const std::string& install_path, const std::vector<std::string>& completed_files,
                              bool complete, const std::string& server_type);

// Held around every read-modify-write cycle of download_state.json.
std::mutex& download_state_lock();
