// One message on the page's bridge channel, read: the call of a command that
// it makes, or why it is none. Text in, values out; nothing here answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/command_request.hpp"
#include "utils/result.hpp"

struct CallMessage {
  std::string name;
  std::uint32_t on_result;  // the page callbacks that answer the call
  std::uint32_t on_error;
  // The call's body, or why it cannot be read (the page hears "invalid args
  // for command NAME: " and this reason).
  Result<CommandArguments> arguments;
};

// The call that the message `text` makes when it carries the bridge's
// `token`; otherwise the error is the line for standard error.
Result<CallMessage> read_call_message(const std::string& text, std::string_view token);
