/*
 * Tests the download flow: manifest selection helpers, and start_download run against the
 * fixture's local server. Each run is judged by the files written, the saved state JSON, window
 * events, crash-sink breadcrumbs and captures, and console lines. StartDownloadTest passes the
 * fixture's window and install path on every call and keeps crash and sleep recorders for the
 * whole test. Looping tests reset the state file and install directory before each case so one
 * case's state cannot carry into the next.
 */
#include <gtest/gtest.h>

#include "download_fixture.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_selection.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "utils/json_string.hpp"

namespace {

class StartDownloadTest : public DownloadFixture {
 protected:
  // Leaving files at nullopt passes no requested list, which is what the full-run and server-type
  // tests rely on.
  Status run(const std::optional<std::string>& server_type, const std::optional<FileList>& files = std::nullopt) {
    return start_download(window, install_path(), files, server_type);
  }
  std::string stored_server_type() const {
    // A missing state file is parsed as empty bytes; a failed parse returns "(unreadable)", which
    // no case expects, so a lost or broken state fails the comparison.
    auto state = parse_download_state(file_bytes(state_file()).value_or(""));
    return state ? state.value().server_type : "(unreadable)";
  }

  CrashRecorder crashes;
  // The full run expects this to stay empty, so a successful download must not sleep.
  SleepRecorder sleeps;
};

// exclude_login_config_file drops only pelrune_login.cfg and keeps order and duplicates, so the
// count is 5 entries minus 1 = 4.
TEST(DownloadSelectionTest, RequestedFilesMatchExactlyOnceEachInManifestOrder) {
  const std::vector<GameFile> files = {{"b.bin", 1, ""},          {"a.bin", 1, ""}, {"pelrune_login.cfg", 1, ""},
                                       {"Data\\x.tre", 1, ""},    {"b.bin", 2, ""}};
  auto paths = [](const GameFileRefs& refs) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const GameFile* file : refs) out.emplace_back(file->path, file->size);
    return out;
  };
  using Paths = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(paths(exclude_login_config_file(files)),
            (Paths{{"b.bin", 1}, {"a.bin", 1}, {"Data\\x.tre", 1}, {"b.bin", 2}}));
  // a.bin appears once though requested twice, and both b.bin entries come back in manifest order;
  // "data/x.tre" and "A.BIN" select nothing, so this match is exact on separators and case.
  EXPECT_EQ(paths(select_requested_files(files, {"a.bin", "b.bin", "a.bin", "pelrune_login.cfg", "data/x.tre", "A.BIN"})),
            (Paths{{"b.bin", 1}, {"a.bin", 1}, {"b.bin", 2}}));
  EXPECT_TRUE(select_requested_files(files, {}).empty());
  EXPECT_EQ(count_downloadable_files(files), 4u);
}

// Unlike select_requested_files, repair matching folds separators and case, including non-ASCII
// letters, but a trailing space still fails, and the login config and an empty request select
// nothing.
TEST(DownloadSelectionTest, RepairListsForgiveSeparatorsAndCaseButNeverTakeTheLoginConfiguration) {
  const struct {
    const char* entry;
    std::vector<std::string> requested;
    bool selected;
  } cases[] = {
      {"data/textures.tre", {"Data\\Textures.TRE"}, true},
      {"Data\\Textures.TRE", {"data/textures.tre"}, true},
      {"data/textures.tre", {"data/textures.tre "}, false},
      {"data/\xC3\x84.tre", {"DATA\\\xC3\xA4.TRE"}, true},  // Ä against ä
      {"k.bin", {"\xE2\x84\xAA.bin"}, true},                 // KELVIN SIGN lower-cases to k
      {"pelrune_login.cfg", {"pelrune_login.cfg"}, false},
      {"a.bin", {}, false},
  };
  for (const auto& c : cases) {
    // A one-entry manifest makes the result size 1 or 0 read directly as selected or not.
    const std::vector<GameFile> manifest = {{c.entry, 0, ""}};
    EXPECT_EQ(select_repair_files(manifest, c.requested).size(), c.selected ? 1u : 0u) << c.entry;
  }
}

TEST_F(StartDownloadTest, FullRunRecordsEachFileAndEndsWithoutCompletionEvent) {
  serve_game("live", {{"a.bin", "aaa"}, {"dir/b.bin", "bb"}});
  // The snapshot taken when dir/b.bin is requested shows a.bin already marked complete before the
  // next file is fetched.
  record_state_at("/files/dir/b.bin", "bb");
  ConsoleCapture console;
  const Status result = run(std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();

  EXPECT_EQ(game_file("dir/b.bin"), "bb");
  // The mid-run snapshot has complete false with one file; the final state has complete true with
  // both, in download order.
  EXPECT_EQ(states_seen(), std::vector<std::string>{"{\"complete\":false,\"completed_files\":[\"a.bin\"],\"install_path\":" +
                                                    json_string(install_path()) + ",\"server_type\":\"live\"}"});
  EXPECT_EQ(file_bytes(state_file()), "{\"complete\":true,\"completed_files\":[\"a.bin\",\"dir/b.bin\"],\"install_path\":" +
                                         json_string(install_path()) + ",\"server_type\":\"live\"}");
  // One progress event per file, with nothing sent after the last.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"download-progress", "download-progress"}));
  EXPECT_TRUE(sleeps.sleeps().empty());
  std::vector<RecordedBreadcrumb> download_crumbs;
  for (const RecordedBreadcrumb& crumb : crashes.breadcrumbs())
    if (crumb.category == "download") download_crumbs.push_back(crumb);
  EXPECT_EQ(download_crumbs,
            (std::vector<RecordedBreadcrumb>{{"download", "Starting download to " + install_path()},
                                             {"download", "Download completed successfully with 2 files"}}));
  // The manifest URL is logged with its token redacted, and each file's URL is logged before it is
  // fetched.
  EXPECT_TRUE(contains_in_order(console.out(), {
                "start_download: No server type provided, loading from state",
                "Fetching manifest from: " + server.url("/live/manifest.json?token=[REDACTED]") + " (server type: live)",
                "Installation Path: " + debug_quote(install_path()),
                "No existing state found, creating new state",
                "Files to download: [\"a.bin\", \"dir/b.bin\"]",
                "Downloading legitimate game file a.bin from authorized server: " + server.url("/files/a.bin"),
                "Downloading legitimate game file dir/b.bin from authorized server: " + server.url("/files/dir/b.bin"),
            }));
}

TEST_F(StartDownloadTest, TheServerTypeIsRecordedExactlyAsChosen) {
  const struct {
    std::optional<std::string> passed;
    std::optional<std::string> stored;  // server type of a stored state
    std::string recorded;
    std::string state_line;
  } cases[] = {
      {std::nullopt, std::nullopt, "live", "No existing state found, creating new state"},
      {std::nullopt, "", "live", "Creating new state due to path/server mismatch"},
      {std::nullopt, "test", "test", "Using existing state with 0 completed files"},
      {"", "live", "", "Creating new state due to path/server mismatch"},
      {"Live", std::nullopt, "Live", "No existing state found, creating new state"},
  };
  serve_game("live", {{"live.bin", "live"}});
  serve_game("test", {{"test.bin", "test"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.passed.value_or("(absent)") + " / " + c.stored.value_or("(none)"));
    // Both are cleared so each case starts with no state and no installed files.
    std::filesystem::remove(state_file());
    std::filesystem::remove_all(install_path());
    // Stored with no completed files, hence the "0 completed files" line when it is reused.
    if (c.stored) store_state({}, *c.stored);
    ConsoleCapture console;
    ASSERT_TRUE(run(c.passed).ok());
    EXPECT_EQ(stored_server_type(), c.recorded);
    const auto lines = console.out();
    EXPECT_NE(std::ranges::find(lines, c.state_line), lines.end());
    const bool test_server = c.recorded == "test";
    // The file that exists shows which server's manifest was actually used.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(install_path()) / (test_server ? "test.bin" : "live.bin")));
  }
}

// The stored record plus presence on disk is enough to skip: a.bin keeps its damaged bytes
// although the server offers different ones.
TEST_F(StartDownloadTest, ARequestedFileThatIsRecordedAndPresentIsNotFetched) {
  serve_game("test", {{"a.bin", "fresh"}, {"b.bin", "bee"}});
  temp.write("game/a.bin", "damaged");
  store_state({"a.bin"}, "test");
  ConsoleCapture console;
  ASSERT_TRUE(run("test", FileList{"a.bin", "b.bin"}).ok());
  EXPECT_EQ(game_file("a.bin"), "damaged");
  EXPECT_EQ(game_file("b.bin"), "bee");
  const auto lines = console.out();
  EXPECT_NE(std::ranges::find(lines, "Skipping already downloaded file: a.bin"), lines.end());
}

// Failures are captured; only a failed request or status reaches the window,
// always after the capture.
TEST_F(StartDownloadTest, FailuresAreCapturedAndOnlyRequestFailuresSent) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string error_start;
    bool event;
  };
  // A loopback port nothing listens on gives a reliably unreachable URL.
  const std::string closed_url = "http://127.0.0.1:" + std::to_string(closed_loopback_port());
  // Each case gets exactly one capture; event is true only for the per-file failures (HTTP status,
  // unreachable file, path outside the install directory), while manifest, install-directory and
  // cut-body failures send no download-error.
  const Case cases[] = {
      {"manifest unreachable",
       [&] {
         ServerConfig config;
         config.live.manifest_url = closed_url + "/m.json";
         config_home.write("server_config.json", serialize_server_config(config));
       },
       "Failed to fetch manifest from '" + closed_url + "/m.json': ", false},
      {"manifest not json",
       [&] { server.route("/live/manifest.json", LoopbackReply::body("<html>", "text/html", 404)); },
       "Failed to parse manifest JSON from '" + server.url("/live/manifest.json?token=[REDACTED]") + "': ", false},
      {"install directory is a file", [&] { temp.write("game", "file"); },
       "Failed to create install directory '" + install_path() + "': ", false},
      {"file status", [&] { server.route("/files/a.bin", LoopbackReply::body("", std::nullopt, 410)); },
       "Failed to download a.bin: HTTP 410 - Gone", true},
      {"file unreachable",
       [&] {
         Manifest manifest;
         manifest.base_url = closed_url;
         manifest.files = {{"a.bin", 1, ""}};
         serve_manifest("live", manifest);
       },
       "Failed to download a.bin: ", true},
      {"hostile path",
       [&] {
         Manifest manifest;
         manifest.base_url = server.url("/files");
         manifest.files = {{"../a.bin", 1, ""}};
         serve_manifest("live", manifest);
       },
       "Refused to download \"../a.bin\": the path leads outside the install directory", true},
      {"body cut short",
       [&] {
         LoopbackReply cut = LoopbackReply::body("aa", "application/octet-stream");
         cut.framing = LoopbackReply::Framing::cut_short;
         server.route("/files/a.bin", cut);
       },
       "Failed to download chunk for file 'a.bin': ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten every case because the first case overwrites the server config.
    write_server_config();
    // Removing the install directory also clears the file the install-directory case writes at
    // that path.
    std::filesystem::remove_all(install_path());
    serve_game("live", {{"a.bin", "a"}});
    c.arrange();
    CrashRecorder recorder;
    // Events pile up across cases, so only those sent after this index are counted.
    const std::size_t events_before = events().size();

    const Status result = run("live");
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
    // The capture holds the exact returned message at error level, once.
    EXPECT_EQ(recorder.captures(), (std::vector<RecordedCapture>{{result.error(), CrashLevel::error}}));
    const auto sent = events();
    const auto errors_sent = std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(events_before), sent.end(),
                                           [](const RecordedEvent& e) { return e.name == "download-error"; });
    EXPECT_EQ(errors_sent, c.event ? 1 : 0);
    if (c.event) {
      // The error event is the last thing sent, and its payload is the returned message encoded as
      // a JSON string.
      EXPECT_EQ(sent.back(), (RecordedEvent{"download-error", json_string(result.error())}));
    }
  }
}

// After the login config is excluded nothing is left, so the call fails. The window gets a longer
// message that lists the requested files, and the returned error is shorter. Nothing is captured,
// and the exclusion notice is the last console line.
TEST_F(StartDownloadTest, AnEmptySelectionIsSentAndAnsweredButNotCaptured) {
  serve_game("live", {{"pelrune_login.cfg", "cfg"}});
  ConsoleCapture console;
  const Status result = run("live", FileList{"pelrune_login.cfg"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "No files to download. Manifest may be missing entries or base_url.");
  EXPECT_EQ(events(), (std::vector<RecordedEvent>{
                          {"download-error",
                           json_string("No files to download. Check that the manifest contains the requested files and "
                                       "base_url is set. Requested: Some([\"pelrune_login.cfg\"])")}}));
  EXPECT_TRUE(crashes.captures().empty());
  EXPECT_EQ(console.out().back(), "Excluding pelrune_login.cfg from download as it's managed locally by the launcher");
}

}  // namespace
