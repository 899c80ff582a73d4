#include "webview/call_message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "webview/page_listeners.hpp"
#include "webview/raw_bytes.hpp"

namespace {

using json = nlohmann::json;

// Why `text` is not JSON, as the strict reader says it.
std::string json_error(const std::string& text) {
  try {
    const json parsed = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string_view reason = e.what();
    // Drops the library's "[json.exception.parse_error.N] " tag.
    if (reason.starts_with('[')) reason.remove_prefix(std::min(reason.find("] ") + 2, reason.size()));
    return std::string(reason);
  }
  return "not JSON";
}

// The body of a call: its bytes, or the JSON text of its value; a call with
// neither binds like an empty object. The error says why the body cannot be read.
Result<CommandArguments> call_arguments(const json& message) {
  if (const json& raw = message.value("raw", json()); raw.is_array()) {
    auto bytes = raw_bytes_from_json(raw);
    if (!bytes) return fail(bytes.error());
    return CommandArguments(std::move(bytes).value());
  }
  const json& args = message.value("args", json());
  if (!args.is_string()) return CommandArguments(std::string("{}"));
  std::string text = args.get<std::string>();
  // The engine writes a lone surrogate as an escape that no strict reader takes.
  if (!json::accept(text)) return fail(json_error(text));
  return CommandArguments(std::move(text));
}

}  // namespace

Result<CallMessage> read_call_message(const std::string& text, std::string_view token) {
  json message = json::parse(text, nullptr, false);
  if (!message.is_object() || message.value("token", json()) != token || !message.value("cmd", json()).is_string() ||
      !is_u32(message.value("callback", json())) || !is_u32(message.value("error", json())))
    return fail("bridge: ignored a message that is not a call of the page's bridge");
  return CallMessage{message["cmd"].get<std::string>(), message["callback"].get<std::uint32_t>(),
                     message["error"].get<std::uint32_t>(), call_arguments(message)};
}
