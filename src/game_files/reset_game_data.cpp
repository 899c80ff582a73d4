// reset_game_data: forgets the installation and the server configuration by
// removing both files; the game's own files stay where they are.
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_state.hpp"
#include "game_files/server_config.hpp"
#include "runtime/captured_failure.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "utils/os_error.hpp"

namespace {

// Removes the file when there is one; a missing file is passed over silently.
// unlink, not remove: a directory in the file's place is a failure.
Status remove_if_present(const std::filesystem::path& path, const char* what) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return success();
  if (::unlink(path.c_str()) != 0) {
    const int error_number = errno;
    return captured_failure("Failed to remove " + std::string(what) + " file '" + path.string() +
                            "': " + os_error_text(error_number) + ". Check permissions.");
  }
  print_stdout("Removed " + std::string(what) + " file: " + debug_quote(path.string()));
  return success();
}

}  // namespace

Status reset_game_data() {
  auto dir = launcher_config_dir();
  if (!dir) return fail("Could not determine config directory");
  {
    std::lock_guard lock(download_state_lock());
    if (auto removed = remove_if_present(*dir / download_state_file_name, "download state"); !removed) return removed;
  }
  if (auto removed = remove_if_present(*dir / server_config_file_name, "server config"); !removed) return removed;
  print_stdout("Game data reset completed successfully");
  return success();
}
