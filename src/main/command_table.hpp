// The 22 commands the page can call: each one's exact name, whether it runs
// inside the dispatch or as a task, and how its arguments bind to its body.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/command_request.hpp"

enum class CommandMode { sync, async };

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  // Binds the arguments in table order and runs the body; the first argument
  // that cannot be bound is the answer, and the body does not run.
  std::function<CommandReply(const CommandRequest&)> run;
};

// Matches the whole name byte for byte; nothing when no command has it.
const CommandSpec* find_command(std::string_view name);
