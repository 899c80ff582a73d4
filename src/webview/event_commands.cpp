// "plugin:event|...": the page's subscriptions, and events the page sends
// itself, delivered like the back end's.
#include <cstdint>

#include "json/deep_json.hpp"
#include "webview/platform_commands.hpp"

namespace {

using json = nlohmann::json;

// The "event" member is bound as text, and a name that fails is_valid_event_name is refused. A
// binding failure is returned as it is, because `event` itself is what comes back.
Result<std::string> event_name(ArgumentBinder& args) {
  auto event = args.text("event");
  if (event && !is_valid_event_name(event.value())) return args.invalid_args("event", "malformed event name");
  return event;
}

// Binds a required member and accepts only an unsigned JSON number up to UINT32_MAX. A negative or
// fractional number, or 4294967296, is refused as not "u32".
Result<std::uint32_t> u32(ArgumentBinder& args, std::string_view key) {
  auto bound = args.value(key);
  if (!bound) return fail(bound.error());
  const json& value = bound.value();
  if (!is_u32(value)) return args.invalid_type(key, value, "u32");
  return value.get<std::uint32_t>();
}

// A target is a window label, {"kind": "Any"}, or an object with the
// window's "label". None: any target.
Result<std::optional<std::string>> event_target(ArgumentBinder& args, const json& target) {
  // A plain string is taken as the label itself, even an empty one.
  if (target.is_string()) return std::optional(target.get<std::string>());
  if (!target.is_object()) return args.invalid_type("target", target, "an event target");
  // "kind" must be exactly the JSON string "Any"; any other kind falls through to the label
  // lookup.
  if (const json* kind = find_member(target, "kind"); kind && *kind == "Any") return std::optional<std::string>();
  const json* label = find_member(target, "label");
  // A target that names no label takes no window.
  return std::optional(label && label->is_string() ? label->get<std::string>() : std::string());
}

Result<json> listen(PlatformScope& scope, ArgumentBinder& args) {
  auto event = event_name(args);
  if (!event) return fail(event.error());
  auto target = args.optional_value("target");
  if (!target) return fail(target.error());
  const json& given = target.value();
  // A missing or null target means any target, and event_target is not called.
  auto taken = given.is_null() ? std::optional<std::string>() : event_target(args, given);
  if (!taken) return fail(taken.error());
  auto handler = u32(args, "handler");
  if (!handler) return fail(handler.error());
  // The answer is the new event id from PageListeners::add, which the page later passes back to
  // unlisten as "eventId".
  return json(scope.listeners.add(PageListener{event.value(), handler.value(), taken.value()}));
}

Result<json> unlisten(PlatformScope& scope, ArgumentBinder& args) {
  auto event = args.text("event");
  if (!event) return fail(event.error());
  auto id = u32(args, "eventId");
  if (!id) return fail(id.error());
  // remove ignores an id that is unknown or that belongs to another event, so unlisten answers
  // null either way.
  scope.listeners.remove(event.value(), id.value());
  return json();
}

// To every listener of the event, the page's own included.
Result<json> emit(PlatformScope& scope, ArgumentBinder& args) {
  auto event = event_name(args);
  if (!event) return fail(event.error());
  auto payload = args.optional_value("payload");
  if (!payload) return fail(payload.error());
  // The payload is passed on as compact JSON text. With std::nullopt as the target, every listener
  // that takes any label receives it.
  scope.emit(event.value(), std::nullopt, compact_json_text(payload.value()));
  return json();
}

// To the listeners of the named target.
Result<json> emit_to(PlatformScope& scope, ArgumentBinder& args) {
  // Unlike listen, emit_to requires a target. The target is bound before the event name, so a call
  // missing both reports the target first.
  auto target = args.value("target");
  if (!target) return fail(target.error());
  auto taken = event_target(args, target.value());
  if (!taken) return fail(taken.error());
  auto event = event_name(args);
  if (!event) return fail(event.error());
  auto payload = args.optional_value("payload");
  if (!payload) return fail(payload.error());
  scope.emit(event.value(), taken.value(), compact_json_text(payload.value()));
  return json();
}

// This group's names and handlers; run_platform_command merges them with the other groups into a
// single lookup.
constexpr PlatformCommandSpec commands[] = {
    {"plugin:event|emit", emit},
    {"plugin:event|emit_to", emit_to},
    {"plugin:event|listen", listen},
    {"plugin:event|unlisten", unlisten},
};

}  // namespace

// A span over the static array, valid for the whole run of the program.
std::span<const PlatformCommandSpec> event_commands() { return commands; }
