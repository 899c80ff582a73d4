/*
 * Tests verify_files, verify_files_for_specific_server and force_full_verification end to end. A
 * temporary config home holds server_config.json and download_state.json, a loopback server serves
 * each server type's manifest, and a temporary install holds the files. SetUp points the three
 * configured manifest URLs at the loopback server, with a query token on live so printed URLs can
 * be checked for redaction. It writes a matching good.pak and a mismatching bad.pak, and serves
 * the same four-entry manifest on every path. user.cfg is excluded and gone.pak is absent, so a
 * full run checks 3 of 4 entries and reports bad.pak and gone.pak.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "config_home.hpp"
#include "contains_in_order.hpp"
#include "event_log.hpp"
#include "game_files/model_json.hpp"
#include "game_files/verification_flag.hpp"
#include "loopback_http_server.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "temp_dir.hpp"
#include "utils/json_string.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

const std::string abc_hash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// The parallel command prefixes each console line with this text.
constexpr const char* prefix = "verify_files_for_specific_server: ";

class VerifyCommandTest : public ::testing::Test {
 protected:
  // The flag is cleared in SetUp and in TearDown, so a cancelling test cannot affect the next one.
  void SetUp() override {
    verification_cancelled = false;
    ServerConfig config;
    config.test = {"127.0.0.1", 7001, server.url("/test.json")};
    config.development = {"127.0.0.1", 7002, server.url("/development.json")};
    config.live = {"127.0.0.1", 7003, server.url("/live.json?token=secret")};
    home.write("server_config.json", serialize_server_config(config));
    install.write("good.pak", "abc");
    install.write("bad.pak", "abd");
    for (const char* name : {"/test.json", "/development.json", "/live.json"}) serve(name, manifest_files);
  }
  void TearDown() override { verification_cancelled = false; }

  // Replaces the answer at path with a compact manifest listing only files.
  void serve(const std::string& path, const std::vector<GameFile>& files) {
    server.route(path, LoopbackReply::body(serialize_manifest({files, "http://files/", ""}, JsonForm::compact),
                                           "application/json"));
  }
  // The base_url carries a query value so the printed state can be checked for redaction.
  void write_state(const std::string& server_type) {
    DownloadState state;
    state.install_path = install.path().string();
    state.server_type = server_type;
    state.manifest.base_url = "http://files/?key=hidden";
    write_download_state(home, state);
  }
  // The live manifest URL as the commands are expected to print it, with the query key kept and
  // its value masked.
  std::string live_url_shown() const { return server.url("/live.json?token=[REDACTED]"); }

  const std::vector<GameFile> manifest_files = {
      {"good.pak", 3, abc_hash}, {"user.cfg", 1, abc_hash}, {"bad.pak", 3, abc_hash}, {"gone.pak", 3, abc_hash}};
  TempConfigHome home;
  TempDir install;
  LoopbackHttpServer server;
  ConsoleCapture console;
  CrashRecorder crashes;
};

// An empty server type in the state falls back to the live manifest. The three events count only
// selected entries, so total_files is 3, not 4, and bad.pak is the second of them.
TEST_F(VerifyCommandTest, SequentialListsFailingFilesInManifestOrderWithEventsAndBreadcrumbs) {
  write_state("");
  EventLog log;
  auto result = verify_files(log.window(), std::nullopt);

  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_THAT(result.value(), ElementsAre("bad.pak", "gone.pak"));
  const auto events = log.events();
  ASSERT_EQ(events.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].payload["current_file"], i + 1);
    EXPECT_EQ(events[i].payload["total_files"], 3);
  }
  EXPECT_EQ(events[1].payload["file_name"], "bad.pak");
  EXPECT_TRUE(contains_in_order(console.out(),
                                {"Starting verification, cancellation token reset",
                                 "Fetching manifest from: " + live_url_shown() + " (server type: live)",
                                 "verify_files: Will verify 3 out of 4 total files",
                                 "verify_files: Verification completed. 2 out of 3 files need updating"}));
  const auto breadcrumbs = crashes.breadcrumbs();
  ASSERT_GE(breadcrumbs.size(), 2u);
  EXPECT_EQ(breadcrumbs.front(), (RecordedBreadcrumb{"verification", "Starting file verification"}));
  EXPECT_EQ(breadcrumbs.back(), (RecordedBreadcrumb{"verification", "File verification completed: 2/3 files need updating"}));
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

// Even with an install path given, verify_files takes the server type from the state. Only exact
// lowercase names pick another manifest. Empty and "Test" both fetch live, but "Test" is printed
// as given, while an empty type is printed as "live".
TEST_F(VerifyCommandTest, SequentialTakesTheServerTypeFromTheState) {
  const std::pair<const char*, const char*> cases[] = {
      {"test", "/test.json"}, {"development", "/development.json"}, {"", "/live.json"}, {"Test", "/live.json"}};
  for (const auto& [type, path] : cases) {
    write_state(type);
    ConsoleCapture lines;
    auto result = verify_files(Window{}, install.path().string());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(server.requested_paths().back(), path) << type;
    const std::string shown = *type ? type : "live";
    const auto out = lines.out();
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& line) {
      return line.starts_with("Fetching manifest from: ") && line.ends_with("(server type: " + shown + ")");
    }));
  }
}

// Each command words the same state failure differently. For a missing file, the parallel
// command's capture differs from its returned error and names the state file's path.
struct StateCase {
  const char* name;
  std::optional<std::string> state_text;  // nothing: no file
  std::string sequential_error;
  std::string parallel_error;
  std::string parallel_capture;
};

TEST_F(VerifyCommandTest, InstallPathFromTheStateFailsInEachCommandsOwnWords) {
  const StateCase cases[] = {
      {"no file", std::nullopt, "No install state found for verification", "No install state found",
       "Could not read state file for specific server verification: {state}"},
      {"not json", "{\"install_path\":", "Could not parse download state file for verification",
       "Could not parse state file for specific server verification",
       "Could not parse state file for specific server verification"},
      {"a number", "{\"install_path\":5}", "No install_path found in download state for verification",
       "No install_path found in state for specific server verification",
       "No install_path found in state for specific server verification"},
      {"not an object", "[\"install_path\"]", "No install_path found in download state for verification",
       "No install_path found in state for specific server verification",
       "No install_path found in state for specific server verification"},
  };
  const std::string state_file = home.file("download_state.json").string();
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Any state file left by the previous case is removed, so a case with no text really has no
    // file.
    std::filesystem::remove(state_file);
    if (c.state_text) home.write("download_state.json", *c.state_text);
    CrashRecorder sequential_crashes;
    auto sequential = verify_files(Window{}, std::nullopt);
    ASSERT_FALSE(sequential.ok());
    EXPECT_EQ(sequential.error(), c.sequential_error);
    EXPECT_THAT(sequential_crashes.captures(), ElementsAre(RecordedCapture{c.sequential_error, CrashLevel::error}));

    CrashRecorder parallel_crashes;
    auto parallel = verify_files_for_specific_server(Window{}, std::nullopt, "live");
    ASSERT_FALSE(parallel.ok());
    EXPECT_EQ(parallel.error(), c.parallel_error);
    std::string capture = c.parallel_capture;
    // 7 is the length of "{state}", which is replaced by the real state file path.
    if (auto at = capture.find("{state}"); at != std::string::npos) capture.replace(at, 7, state_file);
    EXPECT_THAT(parallel_crashes.captures(), ElementsAre(RecordedCapture{capture, CrashLevel::error}));
  }
  // Every state failure stops both commands before any manifest is requested.
  EXPECT_THAT(server.requested_paths(), IsEmpty());
}

// No server type or manifest is needed in the state; the live manifest is used.
TEST_F(VerifyCommandTest, StateWithOnlyAnInstallPathIsEnough) {
  home.write("download_state.json", "{\"install_path\":" + json_string(install.path().string()) + "}");
  auto sequential = verify_files(Window{}, std::nullopt);
  ASSERT_TRUE(sequential.ok()) << sequential.error();
  EXPECT_THAT(sequential.value(), ElementsAre("bad.pak", "gone.pak"));
  auto parallel = verify_files_for_specific_server(Window{}, std::nullopt, "live");
  ASSERT_TRUE(parallel.ok()) << parallel.error();
  EXPECT_THAT(parallel.value(), UnorderedElementsAre("bad.pak", "gone.pak"));
}

// The sequential command returns and captures the same text. The parallel command returns a
// shorter message but captures a longer one.
TEST_F(VerifyCommandTest, NoConfigurationDirectory) {
  NoConfigDir no_config_dir;
  auto sequential = verify_files(Window{}, std::nullopt);
  ASSERT_FALSE(sequential.ok());
  EXPECT_EQ(sequential.error(), "No install state found - unable to locate project directories");
  auto parallel = verify_files_for_specific_server(Window{}, std::nullopt, "live");
  ASSERT_FALSE(parallel.ok());
  EXPECT_EQ(parallel.error(), "No install state found");
  EXPECT_THAT(crashes.captures(),
              ElementsAre(RecordedCapture{"No install state found - unable to locate project directories", CrashLevel::error},
                          RecordedCapture{"No install state found - project directories unavailable", CrashLevel::error}));
}

// For verify_files, an HTML body is a parse failure and an unreachable host is a fetch failure. A
// 404 carrying "{}" is accepted and yields an empty list without any capture. So only two captures
// are expected.
TEST_F(VerifyCommandTest, SequentialManifestFailures) {
  server.route("/live.json", LoopbackReply::body("<html>oops</html>", "text/html"));
  auto html = verify_files(Window{}, install.path().string());
  ASSERT_FALSE(html.ok());
  EXPECT_TRUE(html.error().starts_with("Failed to parse manifest JSON for verification: ")) << html.error();

  server.route("/live.json", LoopbackReply::body("{}", "application/json", 404));
  auto empty = verify_files(Window{}, install.path().string());
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_THAT(empty.value(), IsEmpty());

  // Only the live URL is set, pointing at a loopback port where the tests expect the connection to
  // fail. The install path is passed, so no state is needed.
  ServerConfig refused;
  refused.live.manifest_url = "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/live.json";
  home.write("server_config.json", serialize_server_config(refused));
  auto unreachable = verify_files(Window{}, install.path().string());
  ASSERT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error().starts_with("Failed to fetch manifest for verification: ")) << unreachable.error();

  EXPECT_THAT(crashes.captures(), ElementsAre(RecordedCapture{html.error(), CrashLevel::error},
                                              RecordedCapture{unreachable.error(), CrashLevel::error}));
}

// Exact lowercase names match their server. "Live" and the empty string are reported as unknown
// and fall back to live, but are still echoed in quotes as given.
TEST_F(VerifyCommandTest, ParallelPrintsTheServerChoiceAndFetchesThatManifest) {
  const std::pair<const char*, const char*> cases[] = {{"test", "/test.json"},
                                                       {"development", "/development.json"},
                                                       {"live", "/live.json"},
                                                       {"", "/live.json"},
                                                       {"Live", "/live.json"}};
  for (const auto& [type, path] : cases) {
    SCOPED_TRACE(type);
    ConsoleCapture lines;
    EventLog log;
    auto result = verify_files_for_specific_server(log.window(), install.path().string(), type);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_THAT(result.value(), UnorderedElementsAre("bad.pak", "gone.pak"));
    EXPECT_EQ(server.requested_paths().back(), path);
    EXPECT_EQ(log.events().size(), 3u);

    const bool known = std::string_view(type) == "test" || std::string_view(type) == "development" ||
                       std::string_view(type) == "live";
    // The printed URL is expected to show the masked token only when the live manifest is chosen.
    const std::string chosen = server.url(path) + (std::string_view(path) == "/live.json" ? "?token=[REDACTED]" : "");
    EXPECT_TRUE(contains_in_order(
        lines.out(),
        {std::string(prefix) + "Starting verification, cancellation token reset",
         std::string(prefix) + "Using provided install path: " + install.path().string(),
         std::string(prefix) + "Using provided server type: '" + type + "'",
         std::string(prefix) + "Available server configs:", "  test: " + server.url("/test.json"),
         "  live: " + live_url_shown(),
         std::string(prefix) + (known ? "Matched '" + std::string(type) + "' server"
                                      : "Unknown server type '" + std::string(type) + "', defaulting to live"),
         std::string(prefix) + "Final manifest URL: " + chosen, std::string(prefix) + "Fetching manifest from: " + chosen,
         std::string(prefix) + "Will verify 3 out of 4 total files",
         std::string(prefix) + "Verification completed. 2 out of 3 files need updating"}));
  }
}

// With a path given, the unparsable state file is never read, so nothing is captured.
TEST_F(VerifyCommandTest, ParallelWithAGivenPathNeverReadsTheState) {
  home.write("download_state.json", "not json");
  auto result = verify_files_for_specific_server(Window{}, install.path().string(), "live");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

// The state is printed with the manifest's base_url query value masked, followed by the install
// path taken from it.
TEST_F(VerifyCommandTest, ParallelPrintsTheStateWithItsUrlsRedacted) {
  write_state("live");
  auto result = verify_files_for_specific_server(Window{}, std::nullopt, "live");
  ASSERT_TRUE(result.ok()) << result.error();
  const auto out = console.out();
  auto state_line = std::find_if(out.begin(), out.end(), [](const std::string& line) {
    return line.starts_with(std::string(prefix) + "Read state file content: ");
  });
  ASSERT_NE(state_line, out.end());
  EXPECT_EQ(state_line->find("hidden"), std::string::npos) << *state_line;
  EXPECT_NE(state_line->find("http://files/?key=[REDACTED]"), std::string::npos) << *state_line;
  EXPECT_NE(std::find(out.begin(), out.end(), std::string(prefix) + "Loaded install path from state: " +
                                                 install.path().string()),
            out.end());
}

// Unlike verify_files, the parallel command treats a 404 as a failure. The message includes the
// status and its reason text, is captured once, and is the last line printed.
TEST_F(VerifyCommandTest, ParallelManifestFailureIsCapturedPrintedAndReturned) {
  server.route("/live.json", LoopbackReply::body("{}", "application/json", 404));
  auto result = verify_files_for_specific_server(Window{}, install.path().string(), "live");
  ASSERT_FALSE(result.ok());
  const std::string message = "Failed to fetch manifest from " + live_url_shown() + ": HTTP 404 - Not Found";
  EXPECT_EQ(result.error(), message);
  EXPECT_THAT(crashes.captures(), ElementsAre(RecordedCapture{message, CrashLevel::error}));
  EXPECT_EQ(console.out().back(), prefix + message);
}

// When every entry is excluded, the command reports 0 of 0 and emits no progress event.
TEST_F(VerifyCommandTest, NoSelectableEntryGivesAnEmptyListAndNoEvent) {
  serve("/live.json", {{"user.cfg", 1, abc_hash}, {"pelrune_login.cfg", 1, abc_hash}});
  EventLog log;
  auto result = verify_files_for_specific_server(log.window(), install.path().string(), "live");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_THAT(result.value(), IsEmpty());
  EXPECT_THAT(log.events(), IsEmpty());
  EXPECT_EQ(console.out().back(), std::string(prefix) + "Verification completed. 0 out of 0 files need updating");
}

// Both commands clear a flag left set before they start, so neither reports a cancel.
TEST_F(VerifyCommandTest, AFlagLeftSetBeforeTheStartIsCleared) {
  verification_cancelled = true;
  auto sequential = verify_files(Window{}, install.path().string());
  ASSERT_TRUE(sequential.ok()) << sequential.error();
  verification_cancelled = true;
  auto parallel = verify_files_for_specific_server(Window{}, install.path().string(), "live");
  ASSERT_TRUE(parallel.ok()) << parallel.error();
}

// The sink sets the flag on every event. The sequential run stops after the first event, with only
// its starting breadcrumb in the verification category.
TEST_F(VerifyCommandTest, ACancelDuringTheRunFailsBothCommandsWithoutReporting) {
  EventLog log([](const RecordedEvent&) { verification_cancelled = true; });
  auto sequential = verify_files(log.window(), install.path().string());
  ASSERT_FALSE(sequential.ok());
  EXPECT_EQ(sequential.error(), "Verification cancelled");
  EXPECT_EQ(log.events().size(), 1u);
  std::vector<std::string> verification_breadcrumbs;  // the state reader may add its own
  for (const auto& breadcrumb : crashes.breadcrumbs())
    if (breadcrumb.category == "verification") verification_breadcrumbs.push_back(breadcrumb.message);
  EXPECT_THAT(verification_breadcrumbs, ElementsAre("Starting file verification"));

  // The flag is still set from the sequential run; the parallel command clears it at start, then
  // the sink sets it again at the first event.
  auto parallel = verify_files_for_specific_server(log.window(), install.path().string(), "live");
  ASSERT_FALSE(parallel.ok());
  EXPECT_EQ(parallel.error(), "Verification cancelled");
  EXPECT_TRUE(verification_cancelled.load());
  // A cancel is returned as an error, but neither command captures it.
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

// Without a state, the forced run fails before fetching anything. With a state of type "test", the
// server type argument "live" decides which manifest is fetched. The flag set just before is
// cleared. The parallel command's prefixed line follows the forced run's own lines, showing that
// the work is handed to it.
TEST_F(VerifyCommandTest, ForcedVerificationNeedsAStateAndUsesTheGivenServerType) {
  EventLog log;
  auto without_state = force_full_verification(log.window(), "live");
  ASSERT_FALSE(without_state.ok());
  EXPECT_EQ(without_state.error(), "No download state found");
  EXPECT_THAT(log.events(), IsEmpty());
  EXPECT_THAT(server.requested_paths(), IsEmpty());

  write_state("test");
  verification_cancelled = true;
  auto forced = force_full_verification(log.window(), "live");
  ASSERT_TRUE(forced.ok()) << forced.error();
  EXPECT_THAT(forced.value(), UnorderedElementsAre("bad.pak", "gone.pak"));
  EXPECT_THAT(server.requested_paths(), ElementsAre("/live.json"));
  EXPECT_TRUE(contains_in_order(console.out(),
                                {"force_full_verification: Starting forced verification for server: live",
                                 "force_full_verification: Using install path: " + install.path().string(),
                                 std::string(prefix) + "Using provided install path: " + install.path().string()}));
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

}  // namespace
