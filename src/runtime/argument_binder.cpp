/*
 * Binds a command's arguments by key. The JSON text body is parsed once, on the first lookup, and
 * kept. Each accessor finds the member through lookup or required, checks its type and converts
 * it, and every failure is framed by invalid_args. Optional accessors treat a missing key and null
 * alike, and a bytes payload fails any keyed read.
 */
#include "runtime/argument_binder.hpp"

#include "json/deep_json.hpp"
#include "utils/json_string.hpp"

namespace {

// The found value as a type-mismatch text names it, e.g. integer `5`.
std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  // Both integer kinds read alike, so -3 and 5 each give integer `…`; arrays and objects name only
  // their kind, never their contents.
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return "boolean `" + value.dump() + "`";
    case Type::number_integer:
    case Type::number_unsigned: return "integer `" + value.dump() + "`";
    case Type::number_float: return "floating point `" + value.dump() + "`";
    case Type::string: return "string " + json_string(value.get_ref<const std::string&>());
    case Type::array: return "sequence";
    case Type::object: return "map";
    default: return "unknown value";
  }
}

}  // namespace

ArgumentBinder::ArgumentBinder(std::string_view command, const CommandArguments& arguments)
    : command_(command), arguments_(arguments) {}

Failure ArgumentBinder::invalid_args(std::string_view key, std::string_view reason) const {
  // Every binding error has this frame; for example, key path on command open reads: invalid args
  // `path` for command `open`: reason.
  return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) + "`: " +
              std::string(reason));
}

Failure ArgumentBinder::invalid_type(std::string_view key, const nlohmann::json& found,
                                     std::string_view expected) const {
  // For example, key n holding true where a number is wanted reads: invalid type: boolean `true`,
  // expected a number.
  return invalid_args(key, "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected));
}

Failure ArgumentBinder::missing_key(std::string_view key) const {
  return invalid_args(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

Result<const nlohmann::json*> ArgumentBinder::lookup(std::string_view key) {
  const auto* body = std::get_if<std::string>(&arguments_);
  if (!body)
    return invalid_args(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                                 " but the IPC call used a bytes payload");
  // A body that is not JSON at all binds like one that is no object.
  if (!parsed_) parsed_ = nlohmann::json::parse(*body, nullptr, /*allow_exceptions=*/false);
  // Later keys of the same call reuse parsed_, and the returned pointer points into it, so it
  // stays valid while the binder lives.
  return find_member(*parsed_, key);
}

Result<const nlohmann::json*> ArgumentBinder::required(std::string_view key) {
  auto value = lookup(key);
  // A successful lookup that yields nullptr is the missing-key case; lookup errors pass through
  // unchanged.
  if (value && !value.value()) return missing_key(key);
  return value;
}

Result<std::string> ArgumentBinder::text(std::string_view key) {
  auto value = required(key);
  if (!value) return fail(value.error());
  if (!value.value()->is_string()) return invalid_type(key, *value.value(), "a string");
  return value.value()->get<std::string>();
}

Result<std::optional<std::string>> ArgumentBinder::optional_text(std::string_view key) {
  auto value = lookup(key);
  if (!value) return fail(value.error());
  // An explicit null counts as absent here, while text rejects it as invalid type: null, expected
  // a string.
  if (!value.value() || value.value()->is_null()) return std::optional<std::string>();
  if (!value.value()->is_string()) return invalid_type(key, *value.value(), "a string");
  return std::optional(value.value()->get<std::string>());
}

Result<std::vector<std::string>> ArgumentBinder::strings(std::string_view key, const nlohmann::json& array) const {
  // One element that is not a string fails the whole list and names that element; for example,
  // ["a", 1] gives invalid type: integer `1`, expected a string.
  if (!array.is_array()) return invalid_type(key, array, "a sequence");
  std::vector<std::string> list;
  list.reserve(array.size());
  for (const auto& element : array) {
    if (!element.is_string()) return invalid_type(key, element, "a string");
    list.push_back(element.get<std::string>());
  }
  return list;
}

Result<std::optional<std::vector<std::string>>> ArgumentBinder::optional_list(std::string_view key) {
  auto value = lookup(key);
  if (!value) return fail(value.error());
  if (!value.value() || value.value()->is_null()) return std::optional<std::vector<std::string>>();
  auto list = strings(key, *value.value());
  if (!list) return fail(list.error());
  return std::optional(std::move(list).value());
}

Result<std::vector<std::string>> ArgumentBinder::list(std::string_view key) {
  auto value = required(key);
  if (!value) return fail(value.error());
  // Unlike optional_list, null is not absent here: it fails as invalid type: null, expected a
  // sequence.
  return strings(key, *value.value());
}

Result<double> ArgumentBinder::number(std::string_view key) {
  auto value = required(key);
  if (!value) return fail(value.error());
  if (!value.value()->is_number()) return invalid_type(key, *value.value(), "a number");
  // Integers convert to double as well, so 3 binds as 3.0; booleans fail because is_number is
  // false for them.
  return value.value()->get<double>();
}

Result<BoundJson> ArgumentBinder::value(std::string_view key) {
  auto value = required(key);
  if (!value) return fail(value.error());
  // The reference points into parsed_, so it must not outlive this binder.
  return std::cref(*value.value());
}

Result<BoundJson> ArgumentBinder::optional_value(std::string_view key) {
  // A single static null gives a missing key a referent that outlives every binder.
  static const nlohmann::json null;
  auto value = lookup(key);
  if (!value) return fail(value.error());
  return std::cref(value.value() ? *value.value() : null);
}
