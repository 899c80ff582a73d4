// One message on the page's bridge channel, read: the call of a command that
// it makes, or why it is none. Text in, values out; nothing here answers.
//
// A message, and the JSON text of its arguments, nests at most
// max_message_depth levels: more than the page's own calls need (30,000
// levels cross), less than its encoder makes before it gives up (about
// 45,000). Nothing that holds a message recurses over its values, whatever
// their depth (a recursive copy overflows the stack some thousands of levels
// deep in the sanitizer build); the limit bounds what reaches the commands
// and the page's listeners.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/command_request.hpp"
#include "utils/result.hpp"

inline constexpr int max_message_depth = 32768;

struct CallMessage {
  std::string name;
  std::uint32_t on_result;  // the page callbacks that answer the call
  std::uint32_t on_error;
  // The call's body, or why it cannot be read (the page hears "invalid args
  // for command NAME: " and this reason).
  Result<CommandArguments> arguments;
};

// The call that the message `text` makes when it carries the bridge's
// `token`; otherwise the error is the line for standard error. A message
// nested too deep still names its call when its members say which, so the
// page hears why.
Result<CallMessage> read_call_message(const std::string& text, std::string_view token);
