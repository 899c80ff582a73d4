#include "game_files/download_state.hpp"

#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/file_io.hpp"
#include "utils/json_string.hpp"

namespace {

// The checkpoint's members in ascending byte order of their keys, compact.
std::string checkpoint_json(const std::string& install_path, const std::vector<std::string>& completed_files,
                            bool complete, const std::string& server_type) {
  std::string out;
  out.reserve(96 + install_path.size() + server_type.size() + completed_files.size() * 32);
  out += "{\"complete\":";
  out += complete ? "true" : "false";
  out += ",\"completed_files\":[";
  for (std::size_t i = 0; i < completed_files.size(); ++i) {
    if (i != 0) out += ',';
    append_json_string(out, completed_files[i]);
  }
  out += "],\"install_path\":";
  append_json_string(out, install_path);
  out += ",\"server_type\":";
  append_json_string(out, server_type);
  out += '}';
  return out;
}

}  // namespace

void save_download_checkpoint(const std::string& install_path, const std::vector<std::string>& completed_files,
                              bool complete, const std::string& server_type) {
  auto dir = launcher_config_dir();
  if (!dir) return;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  // A lost checkpoint only means files are verified again on the next run.
  (void)write_file_atomically(*dir / download_state_file_name,
                              checkpoint_json(install_path, completed_files, complete, server_type));
}

std::mutex& download_state_lock() {
  static std::mutex lock;
  return lock;
}
