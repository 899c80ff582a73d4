// The command that lets the player pick the install folder (asynchronous).
#pragma once

#include <optional>
#include <string>

#include "runtime/command_request.hpp"
#include "utils/result.hpp"

Result<std::optional<std::string>> select_install_directory(const AppHandle& app);
