// The bodies of the commands that the shell answers itself, with their
// arguments in binding order (the game's own: game_files/commands.hpp).
#pragma once

#include <optional>
#include <string>

#include "utils/result.hpp"

// Synchronous: runs on the event-loop thread inside the dispatch.
Status open_url_in_browser(const std::string& url);

// Asynchronous: each call runs as a detached task on the async runtime.
Result<std::string> fetch_server_status(const std::optional<std::string>& server_type);
Result<std::string> fetch_launcher_manifest();
