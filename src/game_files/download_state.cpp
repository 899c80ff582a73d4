#include "game_files/download_state.hpp"

#include <filesystem>

#include "game_files/config_dir.hpp"
#include "utils/file_io.hpp"
#include "json/json_writer.hpp"

namespace {

// The checkpoint's members in ascending byte order of their keys, compact.
std::string checkpoint_json(const std::string& install_path, const std::vector<std::string>& completed_files,
                            bool complete, const std::string& server_type) {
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

DownloadCheckpoints::DownloadCheckpoints(const std::string& install_path, CompletedList& completed_files,
                                         const std::string& server_type)
    : install_path_(install_path), completed_files_(completed_files), server_type_(server_type) {}

DownloadCheckpoints::~DownloadCheckpoints() {
  try {
    flush();
  } catch (...) {
    // Out of memory while unwinding: the next run verifies those files again.
  }
}

void DownloadCheckpoints::file_recorded() {
  unwritten_ = true;
  write_when_due();
}

void DownloadCheckpoints::write_when_due() {
  if (unwritten_ && (!last_write_ || std::chrono::steady_clock::now() - *last_write_ >= interval)) write(false);
}

void DownloadCheckpoints::flush() {
  if (unwritten_) write(false);
}

void DownloadCheckpoints::finish() { write(true); }

void DownloadCheckpoints::write(bool complete) {
  save_download_checkpoint(install_path_, completed_files_.paths(), complete, server_type_);
  unwritten_ = false;
  last_write_ = std::chrono::steady_clock::now();
}

std::mutex& download_state_lock() {
  static std::mutex lock;
  return lock;
}
