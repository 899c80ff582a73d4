/*
 * Serialises a checkpoint of the install state as compact JSON with fixed key order and writes it
 * atomically to download_state.json in the launcher's configuration folder. The process-wide mutex
 * is handed out for callers to hold around their reads and rewrites of that file.
 */
#include "game_files/download_state.hpp"

#include <filesystem>

#include "game_files/config_dir.hpp"
#include "utils/file_io.hpp"
#include "json/json_writer.hpp"

namespace {

// The checkpoint's members in ascending byte order of their keys, compact.
std::string checkpoint_json(const std::string& install_path, const std::vector<std::string>& completed_files,
                            bool complete, const std::string& server_type) {
  // The keys are written in this fixed order, which is ascending byte order.
  std::string text;
  JsonWriter out(text, JsonForm::compact);
  out.begin_object();
  out.key("complete");
  out.value(complete);
  out.key("completed_files");
  out.begin_array();
  for (const std::string& file : completed_files) out.value(file);
  out.end_array();
  out.key("install_path");
  out.value(install_path);
  out.key("server_type");
  out.value(server_type);
  out.end_object();
  return text;
}

}  // namespace

// Returns false when there is no configuration folder or the write reports an error. A failed
// create_directories is ignored here and shows up as a failed write.
bool save_download_checkpoint(const std::string& install_path, const std::vector<std::string>& completed_files,
                              bool complete, const std::string& server_type) {
  auto dir = launcher_config_dir();
  if (!dir) return false;
  std::error_code ignored;
  std::filesystem::create_directories(*dir, ignored);
  return !write_file_atomically(*dir / download_state_file_name,
                                checkpoint_json(install_path, completed_files, complete, server_type));
}

// A function-local static, created once even when first reached from several threads, so every
// caller gets the same mutex.
std::mutex& download_state_lock() {
  static std::mutex lock;
  return lock;
}
