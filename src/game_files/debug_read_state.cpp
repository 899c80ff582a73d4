// debug_read_state: the install-state file's raw text, for troubleshooting.
#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_state.hpp"
#include "utils/file_io.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"

Result<std::string> debug_read_state() {
  // The directory is only resolved, not created, so a missing file surfaces as a read failure
  // below.
  auto dir = launcher_config_dir();
  if (!dir) {
    print_stdout("Debug: Failed to get project directories");
    return fail("Failed to get project directories");
  }
  const std::filesystem::path path = *dir / download_state_file_name;
  // The path is printed quoted, so stray spaces or control characters stay visible.
  print_stdout("Debug: Reading state file from: " + debug_quote(path.string()));
  auto text = read_text_file(path);
  if (!text) {
    print_stdout("Debug: Failed to read state file: " + text.error());
    return fail("Failed to read state file: " + text.error());
  }
  // Line feeds are kept, so an indented state file prints as it is stored.
  print_stdout_keeping_line_feeds("Debug: Raw state file content: " + text.value());
  // The raw text is returned unparsed, so even a corrupt file can be inspected.
  return text;
}
