// update_server_config and debug_login_config: the login configuration file
// and the install state that records which server it points at.
#include "game_files/login_config.hpp"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_state.hpp"
#include "utils/file_io.hpp"
#include "game_files/model_json.hpp"
#include "game_files/path_metadata.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/sleeper.hpp"
#include "utils/control_escape.hpp"
#include "utils/os_error.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds settle_pause{100};

Failure printed_failure(const std::string& what, std::string error) {
  print_stdout(what + ": " + error);
  return fail(std::move(error));
}

// Only the exact names count: switching servers must never fall back to live.
const ServerInfo* chosen_login_server(const ServerConfig& config, const std::string& server_type) {
  const ServerInfo* server = nullptr;
  if (server_type == "test") server = &config.test;
  if (server_type == "development") server = &config.development;
  if (server_type == "live") server = &config.live;
  if (server) print_stdout("update_server_config: Using " + server_type + " server config");
  return server;
}

std::error_code write_login_file(const fs::path& path, const std::string& content) {
  // The system would write to the part of the path before a NUL.
  if (path.native().find('\0') != std::string::npos) return {EINVAL, std::generic_category()};
  // A game installed by an administrator: the folder may refuse new files
  // while the login file itself stays writable.
  return write_file_atomically(path, content, WhenNoTemporaryFile::write_in_place);
}

DownloadState existing_or_new_state(const fs::path& state_path) {
  auto text = read_text_file(state_path);
  if (!text) {
    print_stdout("No existing state found, creating new state");
    return {};
  }
  print_stdout_keeping_line_feeds("Existing state content: " + text.value());
  auto state = parse_download_state(text.value());
  if (!state) {
    print_stdout("Failed to parse existing state: " + state.error());
    return {};
  }
  return std::move(state).value();
}

// Keeps what the state knows of the files and points it at this install and
// server.
Status record_install_and_server(const std::string& install_path, const std::string& server_type) {
  const auto dir = launcher_config_dir();
  if (!dir) {
    print_stdout("Failed to get project directories");
    return fail("Failed to get project directories");
  }
  std::error_code error;
  fs::create_directories(*dir, error);
  if (error) return printed_failure("Failed to create config directory", os_error_text(error));

  const fs::path state_path = *dir / download_state_file_name;
  print_stdout("Updating state file at: " + debug_quote(state_path.string()));

  std::lock_guard lock(download_state_lock());
  DownloadState state = existing_or_new_state(state_path);
  state.server_type = server_type;
  state.install_path = install_path;
  const std::string json = serialize_download_state(state, JsonForm::indented);
  // Strings in it are JSON-escaped: its only line feeds are the layout's own.
  print_stdout_keeping_line_feeds("Writing new state: " + json);
  // The atomic write also waits for the disk, so the line below is true.
  if (auto write_error = write_file_atomically(state_path, json))
    return printed_failure("Failed to write state file", os_error_text(write_error));
  print_stdout("State file successfully updated and flushed to disk");
  return success();
}

}  // namespace

std::string login_config_content(std::string_view login_address, std::uint16_t login_port) {
  return "[ClientGame]\nloginServerAddress0=" + std::string(login_address) +
         "\nloginServerPort0=" + std::to_string(login_port);
}

Status update_server_config(const std::string& install_path, const std::string& server_type) {
  print_stdout("update_server_config called with install_path: '" + install_path + "', server_type: '" + server_type +
               "'");
  const fs::path login_path = fs::path(install_path) / login_config_file_name;

  auto config = load_server_config();
  if (!config) return fail(config.error());
  const ServerInfo* server = chosen_login_server(config.value(), server_type);
  if (!server) return fail("Invalid server type: " + server_type);

  const std::string content = login_config_content(server->login_address, server->login_port);
  print_stdout("Updating config file at: " + debug_quote(login_path.string()));
  // The address is the configuration file's, written as it is: a line feed in
  // it is shown escaped, so the lines printed are the content's own three.
  print_stdout_keeping_line_feeds(
      "Config content: " + login_config_content(escape_control_characters(server->login_address), server->login_port));
  if (auto error = write_login_file(login_path, content))
    return printed_failure("Failed to write config file", os_error_text(error));

  if (auto recorded = record_install_and_server(install_path, server_type); !recorded) return recorded;

  sleep_for(settle_pause);
  print_stdout("update_server_config completed successfully for server type: " + server_type);
  return success();
}

Result<std::string> debug_login_config() {
  const auto state = get_download_state();
  if (!state) return fail("No download state found");
  const fs::path path = fs::path(state->install_path) / login_config_file_name;
  const std::string quoted = debug_quote(path.string());
  if (!path_metadata_readable(path)) return "Login config not found at " + quoted;
  auto content = read_text_file(path);
  if (!content) return fail("Failed to read login config: " + content.error());
  return "Login config at " + quoted + ":\n" + content.value();
}
