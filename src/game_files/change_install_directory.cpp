// change_install_directory: points the installation at another directory and
// starts its record afresh, keeping only the server type.
#include <chrono>
#include <filesystem>
#include <mutex>

#include "game_files/config_dir.hpp"
#include "game_files/download_state.hpp"
#include "utils/file_io.hpp"
#include "game_files/model_json.hpp"
#include "game_files/verification_flag.hpp"
#include "runtime/captured_failure.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/sleeper.hpp"
#include "utils/os_error.hpp"

namespace fs = std::filesystem;

namespace {

DownloadState fresh_state(const std::string& install_path, const std::optional<DownloadState>& previous) {
  DownloadState state;
  state.install_path = install_path;
  state.server_type = previous ? previous->server_type : "live";
  return state;
}

// Replaces download_state.json; the error is the bare os error text.
Status write_state_file(const fs::path& path, const std::string& content) {
  AtomicFileWriter writer(path);
  if (auto error = writer.open()) {
    print_stdout("Failed to open state file for writing: " + os_error_text(error));
    return fail(os_error_text(error));
  }
  if (auto error = writer.write(content)) {
    print_stdout("Failed to write state file content: " + os_error_text(error));
    return fail(os_error_text(error));
  }
  // The rename is where a directory in the file's place is found, as opening
  // the file itself would have found it.
  if (auto error = writer.commit()) {
    print_stdout("Failed to open state file for writing: " + os_error_text(error));
    return fail(os_error_text(error));
  }
  return success();
}

}  // namespace

Status change_install_directory(const std::string& new_path) {
  std::error_code error;
  fs::create_directories(new_path, error);
  if (error)
    return captured_failure("Failed to create install directory '" + new_path + "': " + os_error_text(error) +
                            ". Check permissions and ensure the path is accessible.");
  print_stdout("Created install directory: " + new_path);

  auto dir = launcher_config_dir();
  if (!dir) return fail("Could not determine config directory");
  fs::create_directories(*dir, error);
  if (error)
    return captured_failure("Failed to create config directory '" + dir->string() + "': " + os_error_text(error) +
                            ". Check permissions.");
  {
    // The server type read here must be the one written back.
    std::lock_guard lock(download_state_lock());
    DownloadState state = fresh_state(new_path, get_download_state());
    verification_cancelled.store(false);
    print_stdout("Reset verification cancelled flag for directory change");
    if (auto written = write_state_file(*dir / download_state_file_name,
                                        serialize_download_state(state, JsonForm::indented));
        !written)
      return written;
  }
  print_stdout("Changed install directory to: " + new_path + " and reset download state");
  sleep_for(std::chrono::milliseconds(100));
  return success();
}
