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

// Reads JSON text through without building it, so text of any depth costs
// only its length: whether nlohmann/json's reader refuses it (and why) and
// whether it nests past the limit. A message is read to its end, for the
// members at its top that name its call, wherever they stand.
class JsonScan final : public nlohmann::json_sax<json> {
 public:
  explicit JsonScan(bool message) : message_(message) {}

  std::optional<std::string> refusal;  // the reader's reason
  bool too_deep = false;
  // A message's "cmd", "token", "callback" and "error", where the last value
  // of each is a text or an unsigned number.
  json call_members = json::object();

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t number) override {
    if (at_call_member()) call_members[member_] = number;
    return true;
  }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t& text) override {
    if (at_call_member()) call_members[member_] = std::move(text);
    return true;
  }
  bool binary(binary_t&) override { return true; }
  bool key(string_t& key) override {
    if (!message_ || depth_ != 1) return true;
    member_.clear();
    if (key == "cmd" || key == "token" || key == "callback" || key == "error") {
      member_ = key;
      call_members.erase(key);  // a later value of the member replaces an earlier one
    }
    return true;
  }
  bool start_object(std::size_t) override { return enter(); }
  bool start_array(std::size_t) override { return enter(); }
  bool end_object() override { return leave(); }
  bool end_array() override { return leave(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& error) override {
    std::string_view reason = error.what();
    // Drops the library's "[json.exception.parse_error.N] " tag.
    if (reason.starts_with('[')) reason.remove_prefix(std::min(reason.find("] ") + 2, reason.size()));
    refusal = std::string(reason);
    return false;
  }

 private:
  bool at_call_member() const { return depth_ == 1 && !member_.empty(); }
  bool enter() {
    if (++depth_ > max_message_depth) too_deep = true;
    return message_ || !too_deep;
  }
  bool leave() {
    --depth_;
    return true;
  }

  bool message_;
  int depth_ = 0;
  std::string member_;  // the top-level member whose value comes next, when it names the call
};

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
  JsonScan scan(/*message=*/false);
  json::sax_parse(text, &scan);
  if (scan.too_deep) return fail(too_deep_reason);
  // The engine writes a lone surrogate as an escape ("\ud800") that nlohmann/json refuses.
  if (scan.refusal) return fail(std::move(*scan.refusal));
  return CommandArguments(text);
}

bool is_text(const json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

Result<CallMessage> read_call_message(const std::string& text, std::string_view token) {
  JsonScan scan(/*message=*/true);
  json::sax_parse(text, &scan);
  const json* name = find_member(scan.call_members, "cmd");
  const json* on_result = find_member(scan.call_members, "callback");
  const json* on_error = find_member(scan.call_members, "error");
  if (scan.refusal || !is_text(find_member(scan.call_members, "token"), token) || !name || !name->is_string() ||
      !on_result || !is_u32(*on_result) || !on_error || !is_u32(*on_error))
    return fail(scan.too_deep ? "bridge: ignored a message " + too_deep_reason
                              : "bridge: ignored a message that is not a call of the page's bridge");
  // Only a message within the limit is built, for its arguments.
  return CallMessage{name->get<std::string>(), on_result->get<std::uint32_t>(), on_error->get<std::uint32_t>(),
                     scan.too_deep ? fail(too_deep_reason) : call_arguments(json::parse(text, nullptr, false))};
}
