// The bodies of the commands the page can call that belong to the game's own
// files, with their arguments in binding order. Each returns its result or the
// error text the call answers with; the dispatcher encodes both. The other
// commands: main/shell_commands.hpp, file_selector/select_install_directory.hpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game_files/model.hpp"
#include "runtime/command_request.hpp"
#include "utils/result.hpp"

using FileList = std::vector<std::string>;

// Synchronous: run on the event-loop thread inside the dispatch.
std::optional<DownloadState> get_download_state();
Result<std::string> debug_read_state();
Status reset_game_data();
Status change_install_directory(const std::string& new_path);
void cancel_verification();

// Asynchronous: each call runs as a detached task on the async runtime.
Result<FileList> verify_files(const Window& window, const std::optional<std::string>& install_path);
Status start_download(const Window& window, const std::string& install_path, const std::optional<FileList>& files,
                      const std::optional<std::string>& server_type);
Status start_download_for_specific_server(const Window& window, const std::string& install_path,
                                          const std::optional<FileList>& files, const std::string& server_type);
Result<FileList> verify_files_for_specific_server(const Window& window, const std::optional<std::string>& install_path,
                                                  const std::string& server_type);
Result<FileList> force_full_verification(const Window& window, const std::string& server_type);
Status update_server_config(const std::string& install_path, const std::string& server_type);
Result<std::string> debug_login_config();
Status launch_exe(const std::string& install_path, const std::string& exe_name);
Status run_winecfg(const std::string& install_path);
Result<std::string> debug_manifest_access(const std::string& server_type);
Status ensure_server_config();
Status reset_server_config();
Result<std::string> debug_server_config();
