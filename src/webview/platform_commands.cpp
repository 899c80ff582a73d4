/*
 * Runs the window's platform commands. The command lists of all five groups are merged once into
 * one map keyed by name. Each call is looked up in that map, its arguments are bound, and the
 * command's result is either written out as compact JSON text or turned into an error reply.
 * Logical sizes and positions are scaled to physical pixels here too.
 */
#include "webview/platform_commands.hpp"

#include <map>

#include "runtime/error_reply.hpp"

namespace {

std::map<std::string_view, PlatformCommand> build_table() {
  std::map<std::string_view, PlatformCommand> table;
  for (auto group : {app_commands(), event_commands(), path_commands(), webview_commands(), window_commands()})
    for (const auto& command : group) table.emplace(command.name, command.run);
  return table;
}

}  // namespace

CommandReply run_platform_command(std::string_view name, PlatformScope& scope, const CommandArguments& arguments) {
  // The table is built on the first call only and reused after that; the names point into the
  // groups' static arrays.
  static const std::map<std::string_view, PlatformCommand> table = build_table();
  auto found = table.find(name);
  if (found == table.end()) return command_not_found(std::string(name));
  ArgumentBinder args(name, arguments);
  auto answer = found->second(scope, args);
  if (!answer) return error_reply(answer.error());
  // Folder names from the system need not be UTF-8; they must not break the answer.
  return {true, answer.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

nlohmann::json physical_size(int width, int height, int scale) {
  // Example: 800 by 600 at scale 2 answers {"width": 1600, "height": 1200}.
  return {{"width", width * scale}, {"height", height * scale}};
}

nlohmann::json physical_position(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }
