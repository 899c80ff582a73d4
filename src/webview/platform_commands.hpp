// The window's own platform commands ("plugin:X|Y"), answered from the real
// window, its page's event subscriptions and the application context. Each
// group of commands has a file of its own; run_platform_command finds them
// all in one table. Arguments bind as the program's own commands bind theirs.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app_context/app_context.hpp"
#include "runtime/argument_binder.hpp"
#include "runtime/command_request.hpp"
#include "webview/page_listeners.hpp"
#include "webview/webview.hpp"

// What one call of the page is answered from. Main thread only.
struct PlatformScope {
  const AppConfig& app;
  const WindowConfig& window;
  Webview& webview;
  PageListeners& listeners;
  // Sends an event to the listeners that take the target window label
  // (every listener when none), on the path and in the order of the back
  // end's events.
  std::function<void(std::string event, std::optional<std::string> target, std::string payload_json)> emit;
};

// Binds the call's arguments and answers with a JSON value or an error text.
using PlatformCommand = Result<nlohmann::json> (*)(PlatformScope& scope, ArgumentBinder& args);

struct PlatformCommandSpec {
  std::string_view name;  // "plugin:window|title"
  PlatformCommand run;
};

std::span<const PlatformCommandSpec> app_commands();
std::span<const PlatformCommandSpec> event_commands();
std::span<const PlatformCommandSpec> path_commands();
std::span<const PlatformCommandSpec> webview_commands();
std::span<const PlatformCommandSpec> window_commands();

// Answers one call; "Command {name} not found" when the window has no such command.
CommandReply run_platform_command(std::string_view name, PlatformScope& scope, const CommandArguments& arguments);

// Sizes and positions are answered in physical pixels: GTK's logical pixels
// times the scale factor of the window or monitor they belong to.
nlohmann::json physical_size(int width, int height, int scale);
nlohmann::json physical_position(int x, int y, int scale);
