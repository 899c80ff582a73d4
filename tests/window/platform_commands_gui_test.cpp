// The window's own platform commands, called from the page in a real window.
#include <glib.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <map>

#include "utils/json_string.hpp"
#include "window_harness.hpp"

namespace {

// Drives the window's own platform commands from the page through the bridge the page uses.
// invoke_script wraps one invoke in a try block so the answer comes back as an ok or rejected JSON
// object, and the fixture's call runs it in a TestWindow that refuses every program command. The
// first test walks the app context's table of allowed commands, calls each one of the five
// answered groups and counts them. The others cover monitors, argument errors, event delivery to
// listeners by target, and the devtools toggle.
bool no_program_commands(CommandRequest) { return false; }

std::string invoke_script(std::string_view command, std::string_view args_json) {
  // args_json goes into the script as raw JavaScript, so a test can pass values that are not JSON,
  // such as a Uint8Array.
  return "try { return { ok: await window.__LAUNCHER_IPC__.invoke(" + json_string(command) + ", " +
         std::string(args_json) + ") }; } catch (e) { return { rejected: e }; }";
}

class PlatformCommandsTest : public testing::Test {
 protected:
  std::string call(std::string_view command, std::string_view args_json) {
    return window.js(invoke_script(command, args_json));
  }

  TestWindow window{no_program_commands};
};

// The groups the window answers; image, menu, resources and tray stay without effect.
bool is_answered_group(const std::string& key) {
  // The group must be followed by "|", so "plugin:app|name" is in app but "plugin:application|x"
  // is not, though it starts with "plugin:app".
  for (std::string_view group : {"app", "event", "path", "webview", "window"})
    if (key.starts_with("plugin:" + std::string(group) + "|")) return true;
  return false;
}

std::string config_folder(std::string_view below) {
  // Taken from GLib's user config folder, so the expected path follows whatever config folder the
  // environment sets.
  return std::string(g_get_user_config_dir()) + "/com.tarvolin-launcher.app/" + std::string(below);
}

struct Call {
  std::string args;
  std::string answer;  // empty: any successful answer
};

TEST_F(PlatformCommandsTest, EveryAllowedCommandOfTheFiveGroupsAnswers) {
  // Commands missing from this map are called with "{}" and only need to succeed; an entry whose
  // command isn't granted is never called.
  const std::map<std::string, Call> calls = {
      {"plugin:app|name", {"{}", R"("tarvolin-launcher")"}},
      {"plugin:app|identifier", {"{}", R"("com.tarvolin-launcher.app")"}},
      {"plugin:app|version", {"{}", R"("0.1.110")"}},
      {"plugin:app|runtime_version", {"{}", R"("0.1.0")"}},
      {"plugin:event|listen", {R"({"event":"probe","handler":1})", ""}},
      {"plugin:event|unlisten", {R"({"event":"probe","eventId":4000})", "null"}},
      {"plugin:event|emit", {R"({"event":"probe","payload":[1]})", "null"}},
      {"plugin:event|emit_to", {R"({"target":"main","event":"probe"})", "null"}},
      {"plugin:path|basename", {R"({"path":"/games/pelrune/server_config.json","ext":".json"})", R"("server_config")"}},
      {"plugin:path|dirname", {R"({"path":"/games/pelrune/"})", R"("/games")"}},
      {"plugin:path|extname", {R"({"path":"data/art.tar.gz"})", R"("gz")"}},
      {"plugin:path|is_absolute", {R"({"path":"games/pelrune"})", "false"}},
      {"plugin:path|join", {R"({"paths":["/games","pelrune","","../Pelrune.exe"]})", R"("/games/Pelrune.exe")"}},
      {"plugin:path|normalize", {R"({"path":"a//b/./c/.."})", R"("a/b")"}},
      {"plugin:path|resolve", {R"({"paths":["x","/games","y"]})", R"("/games/y")"}},
      {"plugin:path|resolve_directory",
       {R"({"directory":"appConfig","path":"a/../settings.json"})", json_string(config_folder("settings.json"))}},
      {"plugin:webview|get_all_webviews", {"{}", R"([{"label":"main","windowLabel":"main"}])"}},
      {"plugin:webview|webview_position", {"{}", R"({"x":0,"y":0})"}},
      {"plugin:webview|webview_size", {"{}", R"({"width":1200,"height":900})"}},
      {"plugin:webview|internal_toggle_devtools", {"{}", "null"}},
      {"plugin:window|title", {"{}", R"("tarvolin-launcher")"}},
      {"plugin:window|inner_size", {"{}", R"({"width":1200,"height":900})"}},
      {"plugin:window|is_resizable", {"{}", "false"}},
      {"plugin:window|is_maximizable", {"{}", "true"}},
      {"plugin:window|is_visible", {"{}", "true"}},
      {"plugin:window|is_fullscreen", {"{}", "false"}},
      {"plugin:window|scale_factor", {"{}", "1"}},
      {"plugin:window|get_all_windows", {"{}", R"(["main"])"}},
      {"plugin:window|monitor_from_point", {R"({"x":-5,"y":-5})", "null"}},
      {"plugin:window|internal_toggle_maximize", {"{}", "null"}},
  };
  const AppContext context = build_app_context();
  int answered = 0;
  // The keys come from the access tables, so a newly granted command of these groups gets called
  // here without editing the test; grants is not used.
  for (const auto& [key, grants] : context.access.tables().allowed_commands) {
    if (!is_answered_group(key)) continue;
    ++answered;
    auto found = calls.find(key);
    const Call call = found == calls.end() ? Call{"{}", ""} : found->second;
    const std::string answer = this->call(key, call.args);
    if (call.answer.empty()) {
      // Only the ok shape is required for commands without a fixed answer.
      EXPECT_TRUE(answer.starts_with(R"({"ok":)")) << key << " answered " << answer;
    } else {
      // Both sides go through same_json, so the answer's JSON text is matched against the expected
      // value's.
      EXPECT_EQ(answer, same_json(R"({"ok":)" + call.answer + "}")) << key;
    }
  }
  // Pins how many commands of the five groups the tables grant, so a grant added or removed there
  // changes this number.
  EXPECT_EQ(answered, 46);
}

TEST_F(PlatformCommandsTest, MonitorsAreTheDisplaysScreen) {
  // x 1599.5 still lies inside a screen 1600 wide that starts at 0; the name is deleted before
  // comparing, so only position, size and scale factor are matched.
  const std::string screen = R"({"position":{"x":0,"y":0},"size":{"width":1600,"height":1200},"scaleFactor":1})";
  EXPECT_EQ(window.js("const m = await window.__LAUNCHER_IPC__.invoke('plugin:window|monitor_from_point', "
                      "{ x: 1599.5, y: 0 }); delete m.name; return m;"),
            same_json(screen));
  EXPECT_EQ(window.js("return (await window.__LAUNCHER_IPC__.invoke('plugin:window|available_monitors')).length;"),
            "1");
}

TEST_F(PlatformCommandsTest, BadArgumentsAreAnsweredAsTheProgramsOwnCommandsAre) {
  struct Bad {
    std::string command;
    std::string args;
    std::string error;
  };
  // Argument problems share one shape, "invalid args `key` for command `name`: " then the reason
  // for the first bad key; extname of a name without an extension rejects with plain text;
  // commands outside the access tables are refused by ACL, while tray|new is granted but has no
  // handler, so it is "not found".
  const Bad bad[] = {
      {"plugin:path|join", "{}",
       "invalid args `paths` for command `plugin:path|join`: command plugin:path|join missing required key paths"},
      {"plugin:path|join", R"({"paths":"/games"})",
       "invalid args `paths` for command `plugin:path|join`: invalid type: string \"/games\", expected a sequence"},
      {"plugin:path|basename", R"({"path":5})",
       "invalid args `path` for command `plugin:path|basename`: invalid type: integer `5`, expected a string"},
      {"plugin:path|normalize", "new Uint8Array([1, 2])",
       "invalid args `path` for command `plugin:path|normalize`: command plugin:path|normalize expected a value for "
       "key path but the IPC call used a bytes payload"},
      {"plugin:path|resolve_directory", R"({"directory":"desktop"})",
       "invalid args `directory` for command `plugin:path|resolve_directory`: unknown folder \"desktop\", expected "
       "one of appConfig, appData, appCache, appLog, home"},
      {"plugin:path|extname", R"({"path":"/games/README"})", "Path \"/games/README\" has no extension"},
      {"plugin:window|monitor_from_point", R"({"x":"1","y":2})",
       "invalid args `x` for command `plugin:window|monitor_from_point`: invalid type: string \"1\", expected a "
       "number"},
      {"plugin:event|emit", R"({"payload":1})",
       "invalid args `event` for command `plugin:event|emit`: command plugin:event|emit missing required key event"},
      {"plugin:event|emit_to", R"({"target":7,"event":"probe"})",
       "invalid args `target` for command `plugin:event|emit_to`: invalid type: integer `7`, expected an event "
       "target"},
      {"plugin:event|listen", R"({"event":"probe","handler":-1})",
       "invalid args `handler` for command `plugin:event|listen`: invalid type: integer `-1`, expected u32"},
      // Refused by the access tables, as before.
      {"plugin:window|close", "{}", "Command plugin:window|close not allowed by ACL"},
      {"plugin:webview|create_webview", "{}", "Command plugin:webview|create_webview not allowed by ACL"},
      {"plugin:os|platform", "{}", "Command plugin:os|platform not allowed by ACL"},
      // Granted, but without effect on this platform.
      {"plugin:tray|new", "{}", "Command plugin:tray|new not found"},
  };
  // The error is quoted by json_string, so the quotes and backticks inside it compare exactly.
  for (const auto& c : bad)
    EXPECT_EQ(call(c.command, c.args), same_json(R"({"rejected":)" + json_string(c.error) + "}")) << c.command;
}

TEST_F(PlatformCommandsTest, EmitReachesEveryListenerAndEmitToOnlyThoseOfItsTarget) {
  // Three listeners on "ping": any with kind Any, main with AnyLabel main, other with target
  // "other". emit gives {n:1} to all three; emit_to "other" gives 2 to any and other; emit_to
  // AnyLabel main with no payload gives null to any and main, so any sees three events and the
  // others two each.
  const std::string round_trip = R"JS(
      const ipc = window.__LAUNCHER_IPC__;
      const seen = { any: [], main: [], other: [] };
      for (const [name, target] of [["any", { kind: "Any" }], ["main", { kind: "AnyLabel", label: "main" }],
                                    ["other", "other"]])
        await ipc.invoke("plugin:event|listen", { event: "ping", target,
            handler: ipc.transformCallback((e) => seen[name].push(e.payload)) });
      await ipc.invoke("plugin:event|emit", { event: "ping", payload: { n: 1 } });
      await ipc.invoke("plugin:event|emit_to", { target: "other", event: "ping", payload: 2 });
      await ipc.invoke("plugin:event|emit_to", { target: { kind: "AnyLabel", label: "main" }, event: "ping" });
      return seen;)JS";
  EXPECT_EQ(window.js(round_trip),
            same_json(R"({"any":[{"n":1},2,null],"main":[{"n":1},null],"other":[{"n":1},2]})"));
}

TEST_F(PlatformCommandsTest, DevtoolsToggleOpensAndClosesTheInspector) {
  // The inspector has no web view of its own until it is shown, so null here means devtools start
  // closed.
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(window.main().webview().view());
  ASSERT_EQ(webkit_web_inspector_get_web_view(inspector), nullptr);
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools", "{}"), same_json(R"({"ok":null})"));
  // The answer may come before the inspector appears, so the test runs the loop until its view
  // shows up, and below until it is gone again.
  EXPECT_TRUE(spin_until([&] { return webkit_web_inspector_get_web_view(inspector) != nullptr; }));
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools", "{}"), same_json(R"({"ok":null})"));
  EXPECT_TRUE(spin_until([&] { return webkit_web_inspector_get_web_view(inspector) == nullptr; }));
}

}  // namespace
