/*
 * Tests update_server_config and debug_login_config against a temporary config home, which holds a
 * serialized ServerConfig and the download state, and a temporary install folder. The expectations
 * show update_server_config writing the chosen server's [ClientGame] lines into the install
 * folder's login file first. It then rewrites the state file with the new install_path and
 * server_type, printing each step, and pauses once for 100 ms through the recorded sleeper before
 * answering. The tests cover the exact bytes, how line feeds in configured text are printed,
 * in-place rewriting when the folder refuses new files, failure order, rejected types, how old
 * state is merged, and the debug report.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

#include "config_home.hpp"
#include "contains_in_order.hpp"
#include "file_bytes.hpp"
#include "game_files/download_state.hpp"
#include "game_files/login_config.hpp"
#include "game_files/model_json.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Test, development and live, in that order, as the first test's cases show; the host with a space
// and '=' and the ports 0 and 65535 are written into the login file unchanged.
const ServerConfig servers{
    {"127.0.0.1", 44453, "http://127.0.0.1:8080/manifest.json"},
    {"dev host=x", 0, "http://dev.invalid/manifest.json"},
    {"live.invalid", 65535, "http://live.invalid/manifest.json"},
};

// Key order and indentation match the state file exactly. install_path is inserted unescaped, so
// callers pass text that is already valid inside a JSON string.
std::string new_state_json(const std::string& install_path, const std::string& server_type) {
  return "{\n"
         "  \"install_path\": \"" + install_path + "\",\n"
         "  \"completed_files\": [],\n"
         "  \"manifest\": {\n"
         "    \"files\": [],\n"
         "    \"baseUrl\": \"\",\n"
         "    \"lastUpdated\": \"\"\n"
         "  },\n"
         "  \"complete\": false,\n"
         "  \"server_type\": \"" + server_type + "\"\n"
         "}";
}

// The lines printed after the server configuration was loaded.
std::vector<std::string> lines_from(const std::vector<std::string>& lines, const std::string& first) {
  // If the first line is missing, start is the end and the result is empty, so the caller's match
  // fails.
  const auto start = std::find(lines.begin(), lines.end(), first);
  return {start, lines.end()};
}

class LoginConfig : public ::testing::Test {
 protected:
  // Every test starts with the three servers stored in the config home.
  void SetUp() override { home.write(server_config_file_name, serialize_server_config(servers)); }

  fs::path login_file() const { return install.path() / login_config_file_name; }
  fs::path state_file() const { return home.file(download_state_file_name); }

  TempConfigHome home;
  TempDir install;
  ConsoleCapture console;
  CrashRecorder crashes;
  SleepRecorder sleeps;
};

TEST_F(LoginConfig, WritesTheChosenServersLinesExactlyOverAnyOldFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"test", "[ClientGame]\nloginServerAddress0=127.0.0.1\nloginServerPort0=44453"},
      {"development", "[ClientGame]\nloginServerAddress0=dev host=x\nloginServerPort0=0"},
      {"live", "[ClientGame]\nloginServerAddress0=live.invalid\nloginServerPort0=65535"},
  };
  // 500 bytes, longer than any new content, so a leftover tail would show if the file were not
  // truncated.
  install.write(login_config_file_name, std::string(500, '#'));
  for (const auto& [server_type, content] : cases) {
    ASSERT_TRUE(update_server_config(install.path().string(), server_type).ok()) << server_type;
    EXPECT_EQ(file_bytes(login_file()), content) << server_type;
    // A fresh state is written on the first pass. On later passes the state read back has the same
    // empty manifest, so only server_type changes.
    EXPECT_EQ(file_bytes(state_file()), new_state_json(install.path().string(), server_type));
  }
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

TEST_F(LoginConfig, PrintsEachStepAndPausesBeforeAnswering) {
  const std::string dir = install.path().string();
  ASSERT_TRUE(update_server_config(dir, "test").ok());

  const auto out = console.out();
  // The first line is the call itself; lines_from skips whatever is printed while the server
  // configuration loads.
  EXPECT_EQ(out.front(), "update_server_config called with install_path: '" + dir + "', server_type: 'test'");
  EXPECT_THAT(lines_from(out, "update_server_config: Using test server config"),
              ElementsAre("update_server_config: Using test server config",
                          "Updating config file at: \"" + dir + "/pelrune_login.cfg\"",
                          "Config content: [ClientGame]\nloginServerAddress0=127.0.0.1\nloginServerPort0=44453",
                          "Updating state file at: \"" + state_file().string() + "\"",
                          "No existing state found, creating new state",
                          "Writing new state: " + new_state_json(dir, "test"),
                          "State file successfully updated and flushed to disk",
                          "update_server_config completed successfully for server type: test"));
  // Exactly one 100 ms pause per successful call.
  EXPECT_THAT(sleeps.sleeps(), ElementsAre(std::chrono::milliseconds(100)));
}

// The login file and the state are printed over their own lines, but a line
// feed in the configured address or in a manifest path never starts one.
TEST_F(LoginConfig, OutsideTextInTheContentPrintedStaysOnItsLine) {
  ServerConfig odd_servers = servers;
  odd_servers.live.login_address = "evil\n@ok null";
  home.write(server_config_file_name, serialize_server_config(odd_servers));
  const std::string dir = install.path().string();
  const std::string odd_path = "a\n@ok null\nb";
  // A completed-file entry and a manifest path both carry line feeds, so the state printed before
  // and after must keep them escaped.
  DownloadState state{dir, {odd_path}, {{{odd_path, 1, "00"}}, "http://files.invalid/", "today"}, false, "test"};
  const std::string old_json = serialize_download_state(state, JsonForm::indented);
  home.write(download_state_file_name, old_json);
  state.server_type = "live";

  ASSERT_TRUE(update_server_config(dir, "live").ok());
  EXPECT_EQ(file_bytes(login_file()), "[ClientGame]\nloginServerAddress0=evil\n@ok null\nloginServerPort0=65535");
  EXPECT_TRUE(contains_in_order(
      console.out(), {"Config content: [ClientGame]\nloginServerAddress0=evil\\n@ok null\nloginServerPort0=65535",
                      "Existing state content: " + old_json,
                      "Writing new state: " + serialize_download_state(state, JsonForm::indented)}));
  for (const std::string& printed : console.out()) {
    std::istringstream lines(printed);
    // Splits each printed entry at its real line feeds; no resulting line may begin with the
    // injected text.
    for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("@ok")) << printed;
  }
}

// A game installed by an administrator: the player may write the login file
// but not add files to its folder. Root passes every permission check, so the
// command runs in a child process as the unprivileged user "nobody".
TEST_F(LoginConfig, RewritesTheLoginFileInPlaceWhenItsFolderTakesNoNewFile) {
  install.write(login_config_file_name, std::string(500, '#'));
  fs::permissions(login_file(), fs::perms::all);
  // Opens the whole config home to every user, so the unprivileged child can read the servers and
  // write the state.
  for (const auto& entry : fs::recursive_directory_iterator(home.home())) fs::permissions(entry.path(), fs::perms::all);
  fs::permissions(home.home(), fs::perms::all);
  fs::permissions(install.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t nobody = 65534;
    // Exits with 2 if dropping to nobody fails, 1 if the call fails and 0 on success; _exit skips
    // the parent's exit handlers in the forked copy.
    if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(2);
    ::_exit(update_server_config(install.path().string(), "test").ok() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Gives the owner back full rights so the temporary folder can be cleaned up.
  fs::permissions(install.path(), fs::perms::owner_all, fs::perm_options::add);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(file_bytes(login_file()), "[ClientGame]\nloginServerAddress0=127.0.0.1\nloginServerPort0=44453");
  // The folder still holds only the login file, so no temporary file was left behind.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(install.path()), {}), std::vector<fs::path>{login_file()});
}

// Rewriting in place empties the file first, which a full or failing disk
// would leave empty. Here the temporary file's longer name passes the
// system's path limit while the login file's own path does not: a failure
// that is no refusal of new files, so the old file must stay.
TEST_F(LoginConfig, KeepsTheLoginFileWhenANewOneFailsForAnyReasonButPermission) {
  // Two bytes under PATH_MAX, so the login file's own path still fits.
  const std::size_t login_path_length = PATH_MAX - 2;
  const std::size_t folder_length = login_path_length - 1 - login_config_file_name.size();
  fs::path folder = install.path();
  while (folder_length - folder.native().size() > 256) folder /= std::string(200, 'd');
  // The 1 leaves room for the separator before this last component.
  folder /= std::string(folder_length - folder.native().size() - 1, 'e');
  fs::create_directories(folder);
  const fs::path login = folder / login_config_file_name;
  ASSERT_EQ(login.native().size(), login_path_length);
  std::ofstream(login) << "kept";

  const Status status = update_server_config(folder.string(), "live");
  ASSERT_FALSE(status.ok());
  // The temporary name is the one that is too long, so the failure is not a refusal of new files
  // and the old file is kept.
  EXPECT_EQ(status.error(), "File name too long (os error 36)");
  EXPECT_EQ(console.out().back(), "Failed to write config file: File name too long (os error 36)");
  EXPECT_EQ(file_bytes(login), "kept");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), {}), std::vector<fs::path>{login});
  // The login file fails first, so the state is never written.
  EXPECT_FALSE(fs::exists(state_file()));
}

TEST_F(LoginConfig, RejectsAnyTypeButTheThreeExactNamesAndWritesNothing) {
  // Matching is exact: case, surrounding spaces, empty and unknown names are all refused.
  for (const char* server_type : {"Live", " live", "live ", "", "prod"}) {
    const Status status = update_server_config(install.path().string(), server_type);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), std::string("Invalid server type: ") + server_type);
  }
  EXPECT_FALSE(fs::exists(login_file()));
  EXPECT_FALSE(fs::exists(state_file()));
  // A rejected type fails before any pause.
  EXPECT_THAT(sleeps.sleeps(), IsEmpty());
}

// A complete state keeps its files and manifest, with only install_path and server_type replaced.
// Compact JSON without a manifest is read as a checkpoint and written back indented with a default
// manifest. Invalid JSON, a state without install_path or text that is not UTF-8 is replaced by a
// fresh state.
TEST_F(LoginConfig, KeepsWhatTheStateKnowsOfTheFilesAndReplacesWhatItCannotUse) {
  const std::string dir = install.path().string();
  const DownloadState full{"/old/place", {"a.pak", "b.pak"}, {{{"a.pak", 1, "ab"}}, "http://files.invalid/", "today"},
                           true, "live"};
  DownloadState full_updated = full;
  full_updated.install_path = dir;
  full_updated.server_type = "development";

  struct Case {
    const char* what;
    std::string old_state;
    std::string expected;
  } cases[] = {
      {"full", serialize_download_state(full, JsonForm::indented),
       serialize_download_state(full_updated, JsonForm::indented)},
      {"checkpoint",
       R"({"complete":true,"completed_files":["x"],"install_path":"/old","server_type":"live"})",
       serialize_download_state({dir, {"x"}, {}, true, "development"}, JsonForm::indented)},
      {"invalid JSON", "{\"install_path\": ", new_state_json(dir, "development")},
      {"no install_path", R"({"complete":true})", new_state_json(dir, "development")},
      {"not UTF-8", "{\"install_path\":\"\xff\",\"complete\":true}", new_state_json(dir, "development")},
  };
  for (const Case& c : cases) {
    home.write(download_state_file_name, c.old_state);
    ASSERT_TRUE(update_server_config(dir, "development").ok()) << c.what;
    EXPECT_EQ(file_bytes(state_file()), c.expected) << c.what;
  }
}

TEST_F(LoginConfig, AFailedWriteIsPrintedAndReturnedAndLeavesTheRestAlone) {
  const std::string state_before = new_state_json("/kept", "live");
  home.write(download_state_file_name, state_before);
  // The explicit length 11 keeps the NUL inside the path; the system rejects it as an invalid
  // argument.
  const std::pair<std::string, std::string> cases[] = {
      {(install.path() / "missing").string(), "No such file or directory (os error 2)"},
      {install.path().string() + std::string("\0/elsewhere", 11), "Invalid argument (os error 22)"},
  };
  for (const auto& [install_path, error] : cases) {
    const Status status = update_server_config(install_path, "live");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), error);
    EXPECT_EQ(console.out().back(), "Failed to write config file: " + error);
  }
  EXPECT_FALSE(fs::exists(install.path() / "missing"));
  EXPECT_FALSE(fs::exists(login_file()));
  // The old state stays byte for byte when the login file cannot be written.
  EXPECT_EQ(file_bytes(state_file()), state_before);
}

TEST_F(LoginConfig, AStateFileThatCannotBeReplacedFailsAfterTheLoginFileIsWritten) {
  // A directory where the state file belongs makes the state write fail.
  fs::create_directories(state_file());

  const Status status = update_server_config(install.path().string(), "live");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Is a directory (os error 21)");
  EXPECT_EQ(console.out().back(), "Failed to write state file: Is a directory (os error 21)");
  // The login file was already written before the state failed, and the pause is skipped.
  EXPECT_TRUE(file_bytes(login_file()).has_value());
  EXPECT_THAT(sleeps.sleeps(), IsEmpty());
}

TEST_F(LoginConfig, DebugLoginConfigReportsTheRecordedInstallsFile) {
  // Without any state there is no install folder to look in.
  EXPECT_EQ(debug_login_config().error(), "No download state found");

  // Quotes and backslashes in the path show escaped.
  const fs::path odd = install.path() / "a \"b\" \\c";
  fs::create_directories(odd);
  const std::string quoted = "\"" + install.path().string() + "/a \\\"b\\\" \\\\c/pelrune_login.cfg\"";
  // The state holds the path in its JSON-escaped form, so it reads back as the odd folder.
  home.write(download_state_file_name, new_state_json(install.path().string() + "/a \\\"b\\\" \\\\c", "live"));
  EXPECT_EQ(debug_login_config().value(), "Login config not found at " + quoted);

  ASSERT_TRUE(update_server_config(odd.string(), "test").ok());
  EXPECT_EQ(debug_login_config().value(),
            "Login config at " + quoted + ":\n[ClientGame]\nloginServerAddress0=127.0.0.1\nloginServerPort0=44453");

  fs::remove(odd / login_config_file_name);
  fs::create_directories(odd / login_config_file_name);
  // A directory at the login file's place gives a read error, which is returned without a crash
  // capture.
  EXPECT_EQ(debug_login_config().error(), "Failed to read login config: Is a directory (os error 21)");
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

}  // namespace
