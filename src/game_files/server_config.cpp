/*
 * Keeps server_config.json in the launcher's config folder present and parseable.
 * init_server_config writes the defaults when the file is missing or empty. load_server_config
 * runs init first, so the read that follows normally finds a file, and then parses it. A file that
 * fails to parse is copied to a .bak beside it and then overwritten with the defaults. When that
 * copy cannot be written, the defaults are still returned but the file is left untouched.
 * restore_default_server_config overwrites the file with the defaults whatever it holds, and makes
 * no copy.
 */
#include "game_files/server_config.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "utils/file_io.hpp"
#include "game_files/model_json.hpp"
#include "runtime/captured_failure.hpp"
#include "runtime/console.hpp"
#include "utils/os_error.hpp"

namespace fs = std::filesystem;

namespace {

// Where the unparsable content goes before the defaults replace it.
constexpr const char* backup_suffix = ".bak";

// stat follows links, and any stat failure counts as absent, not only a missing file, so init then
// tries to write the defaults; a zero-byte file is treated the same as no file.
bool exists_with_content(const fs::path& path) {
  struct stat metadata;
  return ::stat(path.c_str(), &metadata) == 0 && metadata.st_size != 0;
}

// An unparsable file may hold the player's hand edits: its bytes are kept
// beside it before the defaults go over it. Without a copy it stays as it is.
bool back_up(const fs::path& path, const std::string& text) {
  fs::path backup = path;
  backup += backup_suffix;
  // write_file_atomically gives an error value that is false on success, as its other callers test
  // it, so this is true only once the copy has been written.
  return !write_file_atomically(backup, text);
}

}  // namespace

Status init_server_config() {
  auto dir = launcher_config_dir();
  if (!dir) return captured_failure("Failed to get project directories for config initialization");
  std::error_code error;
  // create_directories reports an already existing folder as no error, so only a real failure to
  // create it stops here.
  fs::create_directories(*dir, error);
  if (error)
    return captured_failure("Failed to create config directory '" + dir->string() + "': " + os_error_text(error) +
                            ". Check permissions.");

  const fs::path path = *dir / server_config_file_name;
  if (exists_with_content(path)) {
    print_stdout("Server config file already exists at: " + debug_quote(path.string()));
    return success();
  }
  print_stdout("Creating default server config file at: " + debug_quote(path.string()));
  if (auto write_error = write_file_atomically(path, serialize_server_config(default_server_config())))
    return captured_failure("Failed to write default config file '" + path.string() + "': " +
                            os_error_text(write_error) + ". Check permissions and disk space.");
  print_stdout("Default config created successfully");
  return success();
}

Result<ServerConfig> load_server_config() {
  if (auto init = init_server_config(); !init) return fail(init.error());
  auto dir = launcher_config_dir();
  if (!dir) return captured_failure("Failed to get project directories for config loading");

  const fs::path path = *dir / server_config_file_name;
  auto text = read_text_file(path);
  if (!text)
    return captured_failure("Failed to read config file '" + path.string() + "': " + text.error() +
                            ". Check permissions.");
  print_stdout("Loading server config from: " + debug_quote(path.string()));
  print_stdout("Config content: [sanitized for production]");

  auto config = parse_server_config(text.value());
  if (config) {
    print_stdout("Successfully loaded server config");
    return config;
  }
  // The parse error is left only as a breadcrumb, not captured as a failure, because the load
  // still succeeds with the defaults.
  add_crash_breadcrumb(std::nullopt, "Failed to parse config file '" + path.string() + "': " + config.error() +
                                         ". Creating new default config.");
  print_stdout("Failed to parse config file: " + config.error());
  print_stdout("Creating new default config");
  ServerConfig defaults = default_server_config();
  if (!back_up(path, text.value())) return defaults;
  if (auto write_error = write_file_atomically(path, serialize_server_config(defaults)))
    return captured_failure("Failed to write replacement config file '" + path.string() + "': " +
                            os_error_text(write_error) + ". Check permissions and disk space.");
  return defaults;
}

Status restore_default_server_config() {
  auto dir = launcher_config_dir();
  if (!dir) return captured_failure("Failed to get project directories for config reset");
  const fs::path path = *dir / server_config_file_name;
  print_stdout("Resetting server config to defaults at: " + debug_quote(path.string()));
  std::error_code error;
  // The folder is created here because this path does not go through init_server_config the way
  // load_server_config does.
  fs::create_directories(*dir, error);
  if (error)
    return captured_failure("Failed to create directory for config reset '" + dir->string() + "': " +
                            os_error_text(error) + ". Check permissions.");
  if (auto write_error = write_file_atomically(path, serialize_server_config(default_server_config())))
    return captured_failure("Failed to write reset config file '" + path.string() + "': " +
                            os_error_text(write_error) + ". Check permissions and disk space.");
  print_stdout("Server config reset to defaults successfully");
  return success();
}
