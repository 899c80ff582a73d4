// The install-state loader: the command of the same name and the first step of
// the download, verification and login-configuration commands.
#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_state.hpp"
#include "utils/file_io.hpp"
#include "game_files/model_json.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

// Each failed step prints its reason and returns nothing. A missing configuration folder is
// captured at error level, while read and parse failures only leave breadcrumbs.
std::optional<DownloadState> get_download_state() {
  auto dir = launcher_config_dir();
  if (!dir) {
    capture_crash_message("Failed to get project directories for download state", CrashLevel::error);
    print_stdout("Failed to get project directories");
    return std::nullopt;
  }
  const std::filesystem::path path = *dir / download_state_file_name;
  print_stdout("Attempting to load state from: " + debug_quote(path.string()));

  auto text = read_text_file(path);
  if (!text) {
    add_crash_breadcrumb(std::nullopt,
                         "Failed to read download state file: " + text.error() + ". File may not exist or be inaccessible.");
    print_stdout("Failed to read state file: " + text.error());
    return std::nullopt;
  }
  // The raw content is printed before parsing, so a file that fails to parse still appears in the
  // output.
  print_stdout_keeping_line_feeds("State file content: " + text.value());

  auto state = parse_download_state(text.value());
  if (!state) {
    add_crash_breadcrumb(std::nullopt, "Failed to parse download state file: " + state.error() + ". File may be corrupted.");
    print_stdout("Failed to parse state file: " + state.error());
    return std::nullopt;
  }
  print_stdout("Successfully loaded state: " + debug_render(state.value()));
  // Moves the parsed state out rather than copying it.
  return std::move(state).value();
}
