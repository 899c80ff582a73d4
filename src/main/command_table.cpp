/*
 * Builds the static table of commands, each pairing a name and mode with a run function made by
 * command(). That function binds each declared argument descriptor in order through the bind
 * overload for its kind, stores it in an optional slot, answers the first binding error, and
 * otherwise calls the body with the bound values and encodes what it returns. find_command scans
 * the table in order.
 */
#include "main/command_table.hpp"

#include <array>
#include <optional>
#include <tuple>

#include "runtime/argument_binder.hpp"
#include "main/command_results.hpp"
#include "game_files/commands.hpp"
#include "file_selector/select_install_directory.hpp"
#include "main/shell_commands.hpp"

namespace {

// The kinds of argument a body takes, each bound from the call in its own way.
namespace arg {
struct text {
  std::string_view key;
};
struct optional_text {
  std::string_view key;
};
struct optional_list {
  std::string_view key;
};
struct window {};
struct app {};
}  // namespace arg

// text, optional_text and optional_list are read from the call's arguments by key; window and app
// take a reference from the request itself and cannot fail.
Result<std::string> bind(const arg::text& param, const CommandRequest&, ArgumentBinder& binder) {
  return binder.text(param.key);
}
Result<std::optional<std::string>> bind(const arg::optional_text& param, const CommandRequest&,
                                        ArgumentBinder& binder) {
  return binder.optional_text(param.key);
}
Result<std::optional<FileList>> bind(const arg::optional_list& param, const CommandRequest&, ArgumentBinder& binder) {
  return binder.optional_list(param.key);
}
Result<std::reference_wrapper<const Window>> bind(arg::window, const CommandRequest& request, ArgumentBinder&) {
  return std::cref(request.window);
}
Result<std::reference_wrapper<const AppHandle>> bind(arg::app, const CommandRequest& request, ArgumentBinder&) {
  return std::cref(request.app);
}

// The type a binding yields on success, read from its Result's value(), e.g. std::string for
// arg::text.
template <class Param>
using bound_type = decltype(bind(std::declval<Param>(), std::declval<const CommandRequest&>(),
                                 std::declval<ArgumentBinder&>())
                                .value());

template <class Body, class... Params>
CommandReply bind_and_run(Body body, const CommandRequest& request, const Params&... params) {
  ArgumentBinder binder(request.name, request.arguments);
  // One optional per parameter, empty until bound, since a bound type such as reference_wrapper
  // has no default constructor.
  std::tuple<std::optional<std::decay_t<bound_type<Params>>>...> values;
  std::optional<std::string> error;
  auto bind_one = [&](const auto& param, auto& slot) {
    // Once a binding has failed, later parameters are not bound at all.
    if (error) return;  // only the first failure is reported
    auto bound = bind(param, request, binder);
    if (bound) {
      slot.emplace(std::move(bound).value());
    } else {
      error = bound.error();
    }
  };
  // The comma fold pairs each descriptor with its slot and runs bind_one left to right, so
  // arguments bind in the order the table lists them.
  std::apply([&](auto&... slots) { (bind_one(params, slots), ...); }, values);
  if (error) return error_reply(*error);
  return std::apply(
      [&](auto&... slots) {
        // A body returning void answers null through Unit; any other return, a Result or a plain
        // value, goes through the matching encode_outcome.
        if constexpr (std::is_void_v<decltype(body(*slots...))>) {
          body(*slots...);
          return encode_outcome(Unit{});
        } else {
          return encode_outcome(body(*slots...));
        }
      },
      values);
}

template <class Body, class... Params>
CommandSpec command(std::string_view name, CommandMode mode, Body body, Params... params) {
  // The lambda copies the body and descriptors, so the spec holds everything it needs for any
  // later call.
  return {name, mode, [=](const CommandRequest& request) { return bind_and_run(body, request, params...); }};
}

const auto& command_table() {
  using enum CommandMode;
  // A function-local static built once on first use; entries keep this order, which find_command
  // searches.
  static const std::array table = {
      command("get_download_state", sync, get_download_state),
      command("debug_read_state", sync, debug_read_state),
      command("reset_game_data", sync, reset_game_data),
      command("change_install_directory", sync, change_install_directory, arg::text{"newPath"}),
      command("cancel_verification", sync, cancel_verification),
      command("open_url_in_browser", sync, open_url_in_browser, arg::text{"url"}),
      command("verify_files", async, verify_files, arg::window{}, arg::optional_text{"installPath"}),
      command("start_download", async, start_download, arg::window{}, arg::text{"installPath"},
              arg::optional_list{"files"}, arg::optional_text{"serverType"}),
      command("start_download_for_specific_server", async, start_download_for_specific_server, arg::window{},
              arg::text{"installPath"}, arg::optional_list{"files"}, arg::text{"serverType"}),
      command("verify_files_for_specific_server", async, verify_files_for_specific_server, arg::window{},
              arg::optional_text{"installPath"}, arg::text{"serverType"}),
      command("force_full_verification", async, force_full_verification, arg::window{}, arg::text{"serverType"}),
      command("update_server_config", async, update_server_config, arg::text{"installPath"},
              arg::text{"serverType"}),
      command("debug_login_config", async, debug_login_config),
      command("launch_exe", async, launch_exe, arg::text{"installPath"}, arg::text{"exeName"}),
      command("run_winecfg", async, run_winecfg, arg::text{"installPath"}),
      command("debug_manifest_access", async, debug_manifest_access, arg::text{"serverType"}),
      command("fetch_server_status", async, fetch_server_status, arg::optional_text{"serverType"}),
      command("fetch_launcher_manifest", async, fetch_launcher_manifest),
      command("ensure_server_config", async, ensure_server_config),
      command("reset_server_config", async, reset_server_config),
      command("debug_server_config", async, debug_server_config),
      command("select_install_directory", async, select_install_directory, arg::app{}),
  };
  return table;
}

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  // The first exact match wins, so a later entry with the same name would never be returned.
  for (const auto& spec : command_table())
    if (spec.name == name) return &spec;
  return nullptr;
}
