// The error answers of a call, which the bridge and the dispatcher both give.
#pragma once

#include <string>

#include "runtime/command_request.hpp"

// The error text as a JSON string.
CommandReply error_reply(const std::string& error);
// The answer to a call of a name that no command has.
CommandReply command_not_found(const std::string& name);
