#include "webview/call_message.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "json/deep_json.hpp"
#include "webview/page_listeners.hpp"
#include "webview/raw_bytes.hpp"

namespace {

using json = nlohmann::json;

const std::string too_deep_reason = "nested more than " + std::to_string(max_message_depth) + " levels deep";

// What stops JSON text from being read: nesting past the limit, or what
// nlohmann/json's reader refuses, with its reason.
struct JsonFault {
  bool too_deep;
  std::string reason;
};

// Reads through the text without building it, to its first fault.
class FaultFinder final : public nlohmann::json_sax<json> {
 public:
  std::optional<JsonFault> fault;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& error) override {
    std::string_view reason = error.what();
    // Drops the library's "[json.exception.parse_error.N] " tag.
    if (reason.starts_with('[')) reason.remove_prefix(std::min(reason.find("] ") + 2, reason.size()));
    fault = JsonFault{false, std::string(reason)};
    return false;
  }

 private:
  bool enter() {
    if (++depth_ <= max_message_depth) return true;
    fault = JsonFault{true, too_deep_reason};
    return false;
  }
  bool leave() {
    --depth_;
    return true;
  }

  int depth_ = 0;
};

std::optional<JsonFault> json_fault(std::string_view text) {
  FaultFinder finder;
  json::sax_parse(text, &finder);
  return finder.fault;
}

// The body of a call: its bytes, or the JSON text of its value; a call with
// neither binds like an empty object. The error says why the body cannot be read.
Result<CommandArguments> call_arguments(const json& message) {
  if (const json* raw = find_member(message, "raw"); raw && raw->is_array()) {
    auto bytes = raw_bytes_from_json(*raw);
    if (!bytes) return fail(bytes.error());
    return CommandArguments(std::move(bytes).value());
  }
  const json* args = find_member(message, "args");
  if (!args || !args->is_string()) return CommandArguments(std::string("{}"));
  const std::string& text = args->get_ref<const std::string&>();
  // The engine writes a lone surrogate as an escape ("\ud800") that nlohmann/json refuses.
  if (auto fault = json_fault(text)) return fail(std::move(fault->reason));
  return CommandArguments(text);
}

bool is_text(const json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

Result<CallMessage> read_call_message(const std::string& text, std::string_view token) {
  const std::optional<JsonFault> fault = json_fault(text);
  const bool too_deep = fault && fault->too_deep;
  // Parsing never recurses, so a message too deep is still read for its call.
  const json message = fault && !too_deep ? json() : json::parse(text, nullptr, false);
  const json* name = find_member(message, "cmd");
  const json* on_result = find_member(message, "callback");
  const json* on_error = find_member(message, "error");
  if (!is_text(find_member(message, "token"), token) || !name || !name->is_string() || !on_result ||
      !is_u32(*on_result) || !on_error || !is_u32(*on_error))
    return fail(too_deep ? "bridge: ignored a message " + too_deep_reason
                         : "bridge: ignored a message that is not a call of the page's bridge");
  return CallMessage{name->get<std::string>(), on_result->get<std::uint32_t>(), on_error->get<std::uint32_t>(),
                     too_deep ? fail(too_deep_reason) : call_arguments(message)};
}
