// The path commands, called from the page in a real window: Node's
// path.posix answers for path texts, and the known folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "scoped_env.hpp"
#include "utils/json_string.hpp"
#include "window_harness.hpp"

namespace {

// Calls the path commands through the page's bridge in a real window and compares their answers
// with fixed texts. The pure path commands are checked against answers of Node's path.posix, and
// resolve_directory against the folders that the environment gives. call wraps each invoke in a
// try block so a result and a rejection both come back as one JSON object, ok or rejected, and ok
// and rejected build the matching expected text. Each folder test sets its own variables through
// ScopedEnv.
bool no_program_commands(CommandRequest) { return false; }

class PathCommandsTest : public testing::Test {
 protected:
  // The command name is quoted by json_string so it enters the script as a JavaScript string;
  // args_json is pasted in as given, so it must be a valid JavaScript expression.
  std::string call(std::string_view command, std::string_view args_json) {
    return window.js("try { return { ok: await window.__LAUNCHER_IPC__.invoke(" +
                     json_string("plugin:path|" + std::string(command)) + ", " + std::string(args_json) +
                     ") }; } catch (e) { return { rejected: e }; }");
  }
  // Expected answers are quoted with json_string and passed through same_json, so they can be
  // compared with what window.js returns.
  static std::string ok(std::string_view text) { return same_json(R"({"ok":)" + json_string(text) + "}"); }
  static std::string rejected(std::string_view text) {
    return same_json(R"({"rejected":)" + json_string(text) + "}");
  }

  // Refusing every program command leaves only the window's own plugin commands to answer.
  TestWindow window{no_program_commands};
};

struct PathCase {
  std::string_view command;
  std::string_view args;
  // Only a leading {cwd} is replaced, by the test below.
  std::string_view answer;  // "{cwd}" stands for the current folder
};

// Node's path.posix answers (extname's without its dot), taken from node once.
constexpr PathCase node_answers[] = {
      {"normalize", R"({"path":""})", "."},
      {"normalize", R"({"path":"./"})", "./"},
      {"normalize", R"({"path":".."})", ".."},
      {"normalize", R"({"path":"../"})", "../"},
      {"normalize", R"({"path":"a/"})", "a/"},
      {"normalize", R"({"path":"a/."})", "a"},
      {"normalize", R"({"path":"a/b/.."})", "a"},
      {"normalize", R"({"path":"a/b/../"})", "a/"},
      {"normalize", R"({"path":"a//b/./c/.."})", "a/b"},
      {"normalize", R"({"path":"//"})", "/"},
      {"normalize", R"({"path":"///"})", "/"},
      {"normalize", R"({"path":"/.."})", "/"},
      {"normalize", R"({"path":"../a/.."})", ".."},
      {"normalize", R"({"path":"a/../.."})", ".."},
      {"normalize", R"({"path":"a/.../b"})", "a/.../b"},
      {"normalize", R"({"path":"//a//b//"})", "/a/b/"},
      {"join", R"({"paths":[]})", "."},
      {"join", R"({"paths":["a","."]})", "a"},
      {"join", R"({"paths":["a","/b"]})", "a/b"},
      {"join", R"({"paths":["//"]})", "/"},
      {"join", R"({"paths":["///"]})", "/"},
      {"join", R"({"paths":["a","..",".."]})", ".."},
      {"join", R"({"paths":["a/","b/"]})", "a/b/"},
      {"join", R"({"paths":["/a","../../b"]})", "/b"},
      {"resolve", R"({"paths":["a/"]})", "{cwd}/a"},
      {"resolve", R"({"paths":["//"]})", "/"},
      {"resolve", R"({"paths":["///"]})", "/"},
      {"resolve", R"({"paths":[]})", "{cwd}"},
      {"resolve", R"({"paths":["/a/b","../c"]})", "/a/c"},
      {"resolve", R"({"paths":["/a","..",".."]})", "/"},
      {"resolve", R"({"paths":["a","..","b/"]})", "{cwd}/b"},
      {"resolve", R"({"paths":["x","/games","c/.."]})", "/games"},
      {"dirname", R"({"path":"a"})", "."},
      {"dirname", R"({"path":"./a"})", "."},
      {"dirname", R"({"path":".hidden"})", "."},
      {"dirname", R"({"path":""})", "."},
      {"dirname", R"({"path":"/"})", "/"},
      {"dirname", R"({"path":"///"})", "/"},
      {"dirname", R"({"path":"/a"})", "/"},
      {"dirname", R"({"path":"a/"})", "."},
      {"dirname", R"({"path":"a/b/"})", "a"},
      {"dirname", R"({"path":"a//b"})", "a/"},
      {"dirname", R"({"path":"//a"})", "//"},
      {"dirname", R"({"path":"a/.."})", "a"},
      {"dirname", R"({"path":"//a//b//"})", "//a/"},
      {"basename", R"({"path":""})", ""},
      {"basename", R"({"path":"/"})", ""},
      {"basename", R"({"path":"a/"})", "a"},
      {"basename", R"({"path":"/a/b/"})", "b"},
      {"basename", R"({"path":"a/.."})", ".."},
      {"basename", R"({"path":".hidden"})", ".hidden"},
      {"basename", R"({"path":"/x/a.json/","ext":".json"})", "a"},
      {"basename", R"({"path":"a.json","ext":"json"})", "a."},
      {"basename", R"({"path":"a.json","ext":""})", "a.json"},
      {"extname", R"({"path":"a/b.c/"})", "c"},
      {"extname", R"({"path":"..."})", ""},
      {"extname", R"({"path":"..a"})", "a"},
};

TEST_F(PathCommandsTest, PathTextsAreAnsweredAsNodesPathPosixAnswers) {
  // Read when the test runs, since resolve starts relative paths from the current folder.
  const std::string cwd = std::filesystem::current_path().string();
  for (const auto& c : node_answers) {
    std::string answer(c.answer);
    // "{cwd}" is 5 characters, so with a current folder of /w the answer "{cwd}/a" becomes "/w/a"
    // and "{cwd}" alone becomes "/w".
    if (answer.starts_with("{cwd}")) answer.replace(0, 5, cwd);
    EXPECT_EQ(call(c.command, c.args), ok(answer)) << c.command << " " << c.args;
  }
}

// Builds the rejection that resolve_directory gives for a path whose ".." climbs above the named
// folder; the path is quoted as the caller sent it.
std::string climbing(std::string_view path, std::string_view folder) {
  return "invalid args `path` for command `plugin:path|resolve_directory`: \"" + std::string(path) +
         "\" climbs above the folder " + std::string(folder);
}

TEST_F(PathCommandsTest, ResolveDirectoryAnswersOnlyPlacesBelowItsFolder) {
  // With XDG_STATE_HOME unset, appLog falls back to HOME's .local/state, while XDG_CONFIG_HOME
  // gives appConfig directly.
  ScopedEnv home("HOME", "/home/player");
  ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
  ScopedEnv state("XDG_STATE_HOME", std::nullopt);
  const std::string app = "/cfg/com.tarvolin-launcher.app";
  const std::string logs = "/home/player/.local/state/com.tarvolin-launcher.app/logs";
  struct Case {
    std::string args;
    std::string answer;
  };
  // "a/../settings.json" stays inside and becomes settings.json; an empty or missing path answers
  // the folder itself; "..a" is a name, not a climb, and its trailing slash is kept; "games/.."
  // returns to home itself, which is allowed; ".." past the folder is refused with the path as
  // sent; an absolute path gets its own refusal.
  const Case cases[] = {
      {R"({"directory":"appConfig","path":"a/../settings.json"})", ok(app + "/settings.json")},
      {R"({"directory":"appConfig","path":""})", ok(app)},
      {R"({"directory":"appConfig"})", ok(app)},
      {R"({"directory":"appLog","path":"..a/b/"})", ok(logs + "/..a/b/")},
      {R"({"directory":"home","path":"games/.."})", ok("/home/player")},
      {R"({"directory":"appConfig","path":"../../../../etc/passwd"})",
       rejected(climbing("../../../../etc/passwd", "appConfig"))},
      {R"({"directory":"appLog","path":"a/../.."})", rejected(climbing("a/../..", "appLog"))},
      {R"({"directory":"appData","path":"./.."})", rejected(climbing("./..", "appData"))},
      {R"({"directory":"home","path":"/etc/passwd"})",
       rejected("invalid args `path` for command `plugin:path|resolve_directory`: \"/etc/passwd\" is absolute, "
                "expected a path below the folder home")},
  };
  // Each expected answer is either the ok or the rejected form, so a wrong folder and a wrong
  // refusal both show as a mismatch.
  for (const auto& c : cases) EXPECT_EQ(call("resolve_directory", c.args), c.answer) << c.args;
}

TEST_F(PathCommandsTest, ResolveDirectoryIgnoresFolderVariablesThatAreNotAbsolute) {
  // Relative, dot-relative and empty values of the XDG variables are all set aside, so each app
  // folder falls back to its default under HOME.
  ScopedEnv home("HOME", "/home/player");
  ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
  ScopedEnv data("XDG_DATA_HOME", "./data");
  ScopedEnv cache("XDG_CACHE_HOME", "");
  ScopedEnv state("XDG_STATE_HOME", "state");
  // appLog keeps its logs subfolder on the fallback under .local/state as well.
  const std::pair<std::string_view, std::string> folders[] = {
      {"appConfig", "/home/player/.config/com.tarvolin-launcher.app"},
      {"appData", "/home/player/.local/share/com.tarvolin-launcher.app"},
      {"appCache", "/home/player/.cache/com.tarvolin-launcher.app"},
      {"appLog", "/home/player/.local/state/com.tarvolin-launcher.app/logs"},
  };
  for (const auto& [directory, answer] : folders)
    EXPECT_EQ(call("resolve_directory", R"({"directory":")" + std::string(directory) + "\"}"), ok(answer))
        << directory;

  // This nested override replaces HOME for the rest of the test; with a relative HOME no folder
  // can be built, so both an app folder and home itself are refused.
  ScopedEnv relative_home("HOME", "player");
  EXPECT_EQ(call("resolve_directory", R"({"directory":"appConfig"})"),
            rejected("No folder for appConfig: HOME is not an absolute path"));
  EXPECT_EQ(call("resolve_directory", R"({"directory":"home"})"),
            rejected("No folder for home: HOME is not an absolute path"));
}

}  // namespace
