/*
 * Exercises start_download_for_specific_server end to end against the fixture's loopback server
 * and configuration home, with the console, crash recorder and sleeper recording. Each test serves
 * a manifest and files, prepares the install folder or state file, and runs one download. It then
 * inspects the installed files, the download_state.json checkpoint, the events sent to the window
 * and the console lines. The checks cover which files are fetched or skipped and how hash, HTTP
 * and file-system failures end a run. They also cover what happens to part files and to anything
 * standing at a file name, and that every finished file is recorded however the run ends.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "download_fixture.hpp"
#include "ended_process.hpp"
#include "game_files/config_dir.hpp"
#include "game_files/download_checkpoints.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/model_json.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "scoped_env.hpp"
#include "small_disk.hpp"
#include "utils/json_string.hpp"
#include "utils/log_safe_text.hpp"

namespace {

// Prefix of most of the command's console lines. The opening line and the per-file download lines
// are printed without it.
const std::string prefix = "start_download_for_specific_server: ";

// Builds the exact bytes expected in the state file: compact JSON with keys in this order and
// JSON-escaped names joined by commas. For example, checkpoint(false, {"a.bin"}, "/g", "test")
// gives {"complete":false,"completed_files":["a.bin"],"install_path":"/g","server_type":"test"}.
std::string checkpoint(bool complete, const std::vector<std::string>& files, const std::string& install_path,
                       const std::string& server_type) {
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ",") + json_string(file);
  return std::string("{\"complete\":") + (complete ? "true" : "false") + ",\"completed_files\":[" + list +
         "],\"install_path\":" + json_string(install_path) + ",\"server_type\":" + json_string(server_type) + "}";
}

// Fields are the file name, bytes done, the file's total, its 1-based position and the file count.
// For example, progress("data/a.tre", 4, 4, 2, 2) is the second of two files, complete.
std::string progress(const std::string& file, std::uint64_t bytes, std::uint64_t total, std::uint64_t current,
                     std::uint64_t count) {
  return serialize_download_progress({file, bytes, total, current, count});
}

// The names in a folder, sorted.
std::vector<std::string> directory_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

class SpecificServerDownloadTest : public DownloadFixture {
 protected:
  // Defaults to a full download from the test server with the fixture's window and install path.
  Status run(const std::optional<FileList>& files = std::nullopt, const std::string& server_type = "test") {
    return start_download_for_specific_server(window, install_path(), files, server_type);
  }

  CrashRecorder crashes;
  SleepRecorder sleeps;
};

TEST_F(SpecificServerDownloadTest, FullRunInstallsRecordsAndCompletes) {
  const Manifest manifest = serve_game("test", {{"Pelrune.exe", "exe-bytes"}, {"pelrune_login.cfg", "cfg"}});
  Manifest with_data = manifest;
  // The manifest now lists three entries, hence "3 files" below. The login configuration among
  // them is excluded, so two files are downloaded and it is never written.
  with_data.files.push_back({"data/a.tre", 4, sha256_hex("aaaa")});
  serve_manifest("test", with_data);
  record_state_at("/files/data/a.tre", "aaaa");

  ConsoleCapture console;
  const Status result = run();
  ASSERT_TRUE(result.ok()) << result.error();

  EXPECT_EQ(game_file("Pelrune.exe"), "exe-bytes");
  EXPECT_EQ(game_file("data/a.tre"), "aaaa");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(install_path()) / "pelrune_login.cfg"));
  // Only one intermediate checkpoint is seen, holding the first file. The final state then marks
  // the run complete with both files.
  EXPECT_EQ(states_seen(), std::vector<std::string>{checkpoint(false, {"Pelrune.exe"}, install_path(), "test")});
  EXPECT_EQ(file_bytes(state_file()), checkpoint(true, {"Pelrune.exe", "data/a.tre"}, install_path(), "test"));
  EXPECT_EQ(events(), (std::vector<RecordedEvent>{{"download-progress", progress("Pelrune.exe", 9, 9, 1, 2)},
                                                  {"download-progress", progress("data/a.tre", 4, 4, 2, 2)},
                                                  {"download-complete", "null"}}));
  // The run asks for exactly one 3000 ms sleep, and a failed run asks for none.
  EXPECT_EQ(sleeps.sleeps(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
  EXPECT_TRUE(crashes.captures().empty());

  const std::string manifest_json = serialize_manifest(with_data, JsonForm::compact);
  // The fetch line is expected twice in a row.
  const std::string fetching = prefix + "Fetching manifest from: " + server.url("/test/manifest.json");
  EXPECT_TRUE(contains_in_order(console.out(),
            {
                "start_download_for_specific_server called with server_type: 'test'",
                prefix + "Using provided server type: test",
                prefix + "Using test server manifest",
                fetching,
                fetching,
                prefix + "HTTP response status: 200 OK",
                prefix + "Response content-type: application/json",
                prefix + "Response preview: " + truncate_string(manifest_json, 200),
                prefix + "Successfully parsed manifest with 3 files",
                prefix + "No existing state found, creating new state",
                prefix + "Excluding pelrune_login.cfg from download as it's managed locally by the launcher",
                prefix + "Files to download: [\"Pelrune.exe\", \"data/a.tre\"]",
                "Downloading legitimate game file Pelrune.exe from authorized server: " + server.url("/files/Pelrune.exe"),
                "Downloading legitimate game file data/a.tre from authorized server: " + server.url("/files/data/a.tre"),
                prefix + "Updated state file with server_type: test",
                prefix + "Emitted download-complete event",
                prefix + "Download completed successfully for server: test",
            }));
  // The success line must also be the very last line printed.
  EXPECT_EQ(console.out().back(), prefix + "Download completed successfully for server: test");
}

TEST_F(SpecificServerDownloadTest, ARepairListMatchesAcrossSeparatorsAndCase) {
  serve_game("test", {{"data/textures.tre", "new textures"}, {"Pelrune.exe", "exe"}});
  temp.write("game/data/textures.tre", "damaged");
  temp.write("game/Pelrune.exe", "exe");
  store_state({"data/textures.tre", "Pelrune.exe"}, "test");

  ConsoleCapture console;
  // Both spellings name the same manifest entry once backslashes become slashes and case is
  // ignored, so that file is fetched once. The other recorded file is neither listed nor fetched.
  const Status result = run(FileList{"Data\\Textures.TRE", "data\\textures.tre"});
  ASSERT_TRUE(result.ok()) << result.error();

  EXPECT_EQ(game_file("data/textures.tre"), "new textures");
  EXPECT_EQ(server.requested_paths(), (std::vector<std::string>{"/test/manifest.json", "/files/data/textures.tre"}));
  // The repaired name moves to the end of the completed list, after the untouched file.
  EXPECT_EQ(file_bytes(state_file()), checkpoint(true, {"Pelrune.exe", "data/textures.tre"}, install_path(), "test"));
  const auto lines = console.out();
  EXPECT_NE(std::ranges::find(lines, prefix + "Using existing state with 2 completed files"), lines.end());
  EXPECT_NE(std::ranges::find(lines, prefix + "Re-downloading file for repair: data/textures.tre"), lines.end());
  EXPECT_NE(std::ranges::find(lines, prefix + "Files to download: [\"data/textures.tre\"]"), lines.end());
}

TEST_F(SpecificServerDownloadTest, WithoutAListRecordedFilesArePassedOverOnlyWhilePresent) {
  serve_game("test", {{"kept.bin", "kept"}, {"gone.bin", "gone"}});
  temp.write("game/kept.bin", "damaged but recorded");
  // gone.bin is recorded twice but appears once in the final checkpoint. kept.bin is trusted as
  // recorded without its content being checked, while gone.bin, absent on disk, is fetched again.
  store_state({"kept.bin", "gone.bin", "gone.bin"}, "test");

  ConsoleCapture console;
  ASSERT_TRUE(run().ok());

  EXPECT_EQ(game_file("kept.bin"), "damaged but recorded");
  EXPECT_EQ(game_file("gone.bin"), "gone");
  EXPECT_EQ(server.requested_paths(), (std::vector<std::string>{"/test/manifest.json", "/files/gone.bin"}));
  EXPECT_EQ(file_bytes(state_file()), checkpoint(true, {"kept.bin", "gone.bin"}, install_path(), "test"));
  const auto lines = console.out();
  EXPECT_NE(std::ranges::find(lines, prefix + "Skipping already completed file (full download): kept.bin"), lines.end());
  EXPECT_NE(std::ranges::find(lines, prefix + "File gone.bin was marked as completed but doesn't exist, will re-download"),
            lines.end());
  // Skipped files send no progress.
  EXPECT_EQ(event_names(), (std::vector<std::string>{"download-progress", "download-complete"}));
}

TEST_F(SpecificServerDownloadTest, FilesFailingTheHashCheckAreKeptButNotRecorded) {
  Manifest manifest = serve_game("test", {{"good.bin", "good"}, {"wrong.bin", "wrong"}, {"upper.bin", "upper"}});
  manifest.files[1].hash = sha256_hex("something else");
  std::string upper = manifest.files[2].hash;
  // The third hash is the right digest in upper case. It still counts as a mismatch, so the
  // comparison is case-sensitive.
  std::ranges::transform(upper, upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  manifest.files[2].hash = upper;
  serve_manifest("test", manifest);

  ConsoleCapture console;
  const Status result = run();
  ASSERT_TRUE(result.ok()) << result.error();

  // A mismatching file stays on disk but is left out of the checkpoint, and the run still
  // succeeds.
  EXPECT_EQ(game_file("wrong.bin"), "wrong");
  EXPECT_EQ(file_bytes(state_file()), checkpoint(true, {"good.bin"}, install_path(), "test"));
  const std::string wrong = "Downloaded file hash mismatch for wrong.bin: expected " + sha256_hex("something else") +
                            ", got " + sha256_hex("wrong");
  const std::string upper_case = "Downloaded file hash mismatch for upper.bin: expected " + upper + ", got " +
                                 sha256_hex("upper");
  const auto lines = console.out();
  EXPECT_NE(std::ranges::find(lines, prefix + wrong), lines.end());
  EXPECT_NE(std::ranges::find(lines, prefix + upper_case), lines.end());
  std::vector<RecordedBreadcrumb> mismatches;
  for (const RecordedBreadcrumb& crumb : crashes.breadcrumbs())
    if (crumb.message.starts_with("Downloaded file hash mismatch")) mismatches.push_back(crumb);
  // Each mismatch is also left as an uncategorized breadcrumb, and none is captured.
  EXPECT_EQ(mismatches, (std::vector<RecordedBreadcrumb>{{std::nullopt, wrong}, {std::nullopt, upper_case}}));
  EXPECT_TRUE(crashes.captures().empty());
  EXPECT_EQ(event_names().back(), "download-complete");
}

TEST_F(SpecificServerDownloadTest, AFailedStatusOnTheThirdFileKeepsTheOldFileAndTheFirstTwoRecorded) {
  Manifest manifest = serve_game("test", {{"1.bin", "one"}, {"2.bin", "two"}, {"3.bin", "three"}});
  // Only the third file's route answers 404. The run stops there, keeps the earlier 3.bin, records
  // the first two with complete false, and asks for no sleep.
  server.route("/files/3.bin", LoopbackReply::body("missing", "text/plain", 404));
  temp.write("game/3.bin", "old three");

  ConsoleCapture console;
  const Status result = run();
  const std::string text = "Failed to download 3.bin: HTTP 404 - Not Found";
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), text);
  EXPECT_EQ(console.out().back(), prefix + text);
  EXPECT_EQ(events().back(), (RecordedEvent{"download-error", json_string(text)}));
  EXPECT_EQ(game_file("3.bin"), "old three");
  EXPECT_EQ(file_bytes(state_file()), checkpoint(false, {"1.bin", "2.bin"}, install_path(), "test"));
  EXPECT_TRUE(crashes.captures().empty());
  EXPECT_TRUE(sleeps.sleeps().empty());
}

TEST_F(SpecificServerDownloadTest, WithoutALengthTheManifestSizeIsTheTotal) {
  Manifest manifest = serve_game("test", {{"a.bin", "abc"}});
  // The manifest claims 1000 bytes, and chunked framing sends no length. The progress total
  // therefore comes from the manifest: 3 of 1000, still accepted since the hash matches.
  manifest.files[0].size = 1000;
  serve_manifest("test", manifest);
  LoopbackReply chunked = LoopbackReply::body("abc", "application/octet-stream");
  chunked.framing = LoopbackReply::Framing::chunked;
  server.route("/files/a.bin", chunked);

  ASSERT_TRUE(run().ok());
  EXPECT_EQ(events().front(), (RecordedEvent{"download-progress", progress("a.bin", 3, 1000, 1, 1)}));
  EXPECT_EQ(file_bytes(state_file()), checkpoint(true, {"a.bin"}, install_path(), "test"));
}

TEST_F(SpecificServerDownloadTest, ABodyCutShortLeavesTheEarlierFileWholeAndNoTemporaryFile) {
  serve_game("test", {{"a.bin", "partial"}});
  LoopbackReply cut = LoopbackReply::body("partial", "application/octet-stream");
  cut.framing = LoopbackReply::Framing::cut_short;
  // The body ends before its declared length. The read error fails the run, the earlier a.bin is
  // not replaced, and no temporary file remains. No state file is written, since nothing finished.
  server.route("/files/a.bin", cut);
  temp.write("game/a.bin", "earlier a");

  const Status result = run();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Failed to read download stream for a.bin: ")) << result.error();
  EXPECT_EQ(events().back(), (RecordedEvent{"download-error", json_string(result.error())}));
  EXPECT_EQ(game_file("a.bin"), "earlier a");
  EXPECT_EQ(directory_names(install_path()), std::vector<std::string>{"a.bin"});
  EXPECT_FALSE(std::filesystem::exists(state_file()));
}

TEST_F(SpecificServerDownloadTest, AnEndlessBodyWithoutALengthFailsAsABrokenTransfer) {
  serve_game("test", {{"a.bin", "0123456789"}});
  // The body arrives in 256 KiB pieces and never ends on its own with no length sent, so only a
  // size cap stops it.
  server.route("/files/a.bin", LoopbackReply::endless(std::string(256 * 1024, 'x')));
  temp.write("game/a.bin", "earlier a");

  const Status result = run();
  ASSERT_FALSE(result.ok());
  // Twice the manifest's 10 bytes, plus 64 MiB.
  EXPECT_EQ(result.error(), "Failed to read download stream for a.bin: response body is larger than 67108884 bytes");
  EXPECT_EQ(events().back(), (RecordedEvent{"download-error", json_string(result.error())}));
  EXPECT_EQ(game_file("a.bin"), "earlier a");
  EXPECT_EQ(directory_names(install_path()), std::vector<std::string>{"a.bin"});
  EXPECT_FALSE(std::filesystem::exists(state_file()));
}

// A process killed mid-file leaves its part file; the next run into that
// folder removes it, unless its process still runs (another launcher).
TEST_F(SpecificServerDownloadTest, PartFilesOfEndedProcessesAreRemovedFromTheFoldersWrittenInto) {
  // Part files are named .name.pid-n.part. ended_process gives the id of a process that has ended,
  // so its part files are leftovers. The parent process id stands for a launcher still running.
  const std::string ended = std::to_string(ended_process());
  const std::string running = ".b.bin." + std::to_string(::getppid()) + "-0.part";
  temp.write("game/.a.bin." + ended + "-0.part", "half of a");
  temp.write("game/data/.b.bin." + ended + "-2.part", "half of b");
  temp.write("game/data/" + running, "being written");
  serve_game("test", {{"a.bin", "a"}, {"data/b.bin", "b"}});

  const Status result = run();
  ASSERT_TRUE(result.ok()) << result.error();
  // The ended process's part files are gone from both folders written into, while the running
  // one's remains.
  EXPECT_EQ(directory_names(install_path()), (std::vector<std::string>{"a.bin", "data"}));
  EXPECT_EQ(directory_names(temp.path() / "game/data"), (std::vector<std::string>{running, "b.bin"}));
}

// A game file may be named as a part file of an ended process would be; the
// manifest lists it, so it stays, however the manifest spells its folder.
TEST_F(SpecificServerDownloadTest, AFileTheManifestListsIsNeverSweptAsALeftover) {
  const std::string ended = std::to_string(ended_process());
  // Each listed name has the ended process's part-file form, with the folder spelled plainly, with
  // "./" and with a doubled slash. All three must be matched to their manifest entries and
  // survive.
  const std::vector<ServedFile> listed = {
      {"pak/.c.bin." + ended + "-1.part", "listed c"},
      {"./pak/.d.bin." + ended + "-1.part", "listed d"},
      {"pak//.e.bin." + ended + "-2.part", "listed e"},
  };
  std::vector<ServedFile> game = listed;
  game.push_back({"pak/c.bin", "c"});
  serve_game("test", game);
  std::vector<std::string> recorded;
  for (const ServedFile& file : listed) {
    temp.write(std::filesystem::path("game") / file.path, file.content);
    recorded.push_back(file.path);
  }
  // Recorded as complete and present on disk, so the run passes over them instead of fetching
  // them.
  store_state(recorded, "test");
  // A real leftover of the same process beside them, with -0 instead of -1, which is removed.
  const std::string leftover = ".c.bin." + ended + "-0.part";
  temp.write("game/pak/" + leftover, "half of c");

  const Status result = run();
  ASSERT_TRUE(result.ok()) << result.error();
  for (const ServedFile& file : listed) EXPECT_EQ(game_file(file.path), file.content) << file.path;
  EXPECT_EQ(directory_names(temp.path() / "game/pak"),
            (std::vector<std::string>{".c.bin." + ended + "-1.part", ".d.bin." + ended + "-1.part",
                                      ".e.bin." + ended + "-2.part", "c.bin"}));
}

// The first file is written at once; the second finishes within the
// checkpoint interval and must not wait for the slow third to end.
TEST_F(SpecificServerDownloadTest, AFinishedFileIsRecordedWhileTheNextOneArrives) {
  // slow.bin comes as 40 one-byte pieces. Before each piece after the first, the server checks
  // whether b.bin is in the state file and waits 50 ms if not. This allows about 39 × 50 ms = 1.95
  // s for the checkpoint.
  serve_game("test", {{"a.bin", "a"}, {"b.bin", "b"}, {"slow.bin", std::string(40, 's')}});
  std::atomic<bool> recorded_during_body = false;
  LoopbackReply slow;
  slow.content_type = "application/octet-stream";
  slow.pieces.assign(40, "s");
  slow.before_piece = [&](std::size_t i) {
    if (i == 0 || recorded_during_body) return;
    const auto state = file_bytes(state_file());
    recorded_during_body = state && state->find("\"b.bin\"") != std::string::npos;
    if (!recorded_during_body) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  server.route("/files/slow.bin", slow);

  ASSERT_TRUE(run().ok());
  EXPECT_TRUE(recorded_during_body);
}

// The second file finishes within the checkpoint interval; the third then
// sends nothing for a while, before its head or within its body. The second
// is on record within about a second all the same.
TEST_F(SpecificServerDownloadTest, AFinishedFileIsRecordedWithinASecondWhileTheNextResponseStalls) {
  const struct {
    const char* name;
    std::function<void(LoopbackReply&, std::function<void()>)> stall;
  } cases[] = {
      {"no head yet", [](LoopbackReply& reply, std::function<void()> wait) { reply.before_head = wait; }},
      {"a paused body",
       [](LoopbackReply& reply, std::function<void()> wait) {
         reply.before_piece = [wait](std::size_t i) {
           // Stalls after the first piece, so the body has already begun.
           if (i == 1) wait();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no install folder and no state file.
    std::filesystem::remove_all(install_path());
    std::filesystem::remove(state_file());
    serve_game("test", {{"a.bin", "a"}, {"b.bin", "b"}, {"stalling.bin", "ss"}});
    std::atomic<bool> recorded_in_time = false;
    // Waits for b.bin on record, at most 5 s, then lets the answer go on.
    auto wait_for_b = [&] {
      const auto start = std::chrono::steady_clock::now();
      for (auto waited = std::chrono::steady_clock::duration{}; waited < std::chrono::seconds(5);
           waited = std::chrono::steady_clock::now() - start) {
        const auto state = file_bytes(state_file());
        if (state && state->find("\"b.bin\"") != std::string::npos) {
          // Found within 2.5 s counts as in time. After the 5 s limit the wait returns with the
          // flag still false and the answer continues.
          recorded_in_time = waited < std::chrono::milliseconds(2500);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    LoopbackReply stalling;
    stalling.content_type = "application/octet-stream";
    stalling.pieces = {"s", "s"};
    c.stall(stalling, wait_for_b);
    server.route("/files/stalling.bin", stalling);

    const Status result = run();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(recorded_in_time);
  }
}

// The window closes while the next file arrives: the exit path removes its
// part file and records the finished files before the process ends.
TEST_F(SpecificServerDownloadTest, TheExitPathRecordsTheFinishedFilesAndRemovesThePartFile) {
  serve_game("test", {{"a.bin", "a"}, {"b.bin", "b"}, {"slow.bin", "ss"}});
  std::atomic<bool> released = false;
  LoopbackReply slow;
  slow.content_type = "application/octet-stream";
  slow.pieces = {"s", "s"};
  // The second piece is held back until the parent sets released, or for at most 1000 × 10 ms = 10
  // s.
  slow.before_piece = [&](std::size_t i) {
    for (int waited = 0; i == 1 && !released && waited < 1000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  server.route("/files/slow.bin", slow);

  // The run happens in a forked child so its exit can be driven as a whole process. The child
  // starts the download on a detached thread and waits up to 1000 × 5 ms = 5 s for a .slow.bin.
  // part file. It then runs the exit path and leaves with _exit.
  const pid_t launcher = ::fork();
  ASSERT_GE(launcher, 0);
  if (launcher == 0) {
    std::thread download([this] { (void)run(); });
    download.detach();
    auto slow_part_file_open = [this] {
      std::error_code error;
      for (std::filesystem::directory_iterator entry(install_path(), error), end; !error && entry != end;
           entry.increment(error))
        if (entry->path().filename().string().starts_with(".slow.bin.")) return true;
      return false;
    };
    for (int waited = 0; !slow_part_file_open() && waited < 1000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The exit path must record a.bin and b.bin and remove the slow file's part file while the
    // download thread is still blocked.
    end_download_runs_at_exit();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(launcher, &status, 0), launcher);
  // Released only after the child is gone, so the held server reply can finish.
  released = true;
  // The checkpoint is not complete but holds both finished files, and no part file is left.
  EXPECT_EQ(file_bytes(state_file()), checkpoint(false, {"a.bin", "b.bin"}, install_path(), "test"));
  EXPECT_EQ(directory_names(install_path()), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// A run that fills the disk the configuration folder shares: the failed
// file's part file goes before the last checkpoint, which then has room, so
// every whole file is on record.
TEST_F(SpecificServerDownloadTest, ARunThatFillsTheDiskLeavesEveryWholeFileRecorded) {
  // A 256 KiB disk holds the two 8,000-byte files but not the 1 MiB one.
  const SmallDisk disk(temp.path() / "disk", 256 * 1024);
  if (disk.refusal()) GTEST_SKIP() << "no small disk: " << *disk.refusal();
  // The configuration home moves onto the same disk, so the checkpoint needs space that the big
  // file used up. The server configuration is copied there first, since the run reads it from the
  // new home.
  const ScopedEnv config_on_disk("XDG_CONFIG_HOME", (disk.path() / "config").string());
  const std::filesystem::path config_dir = launcher_config_dir().value();
  std::filesystem::create_directories(config_dir);
  std::filesystem::copy_file(config_home.file("server_config.json"), config_dir / "server_config.json");
  const std::string game = (disk.path() / "game").string();
  serve_game("test", {{"a.bin", std::string(8000, 'a')}, {"b.bin", std::string(8000, 'b')},
                      {"big.bin", std::string(1024 * 1024, 'x')}});

  const Status result = start_download_for_specific_server(window, game, std::nullopt, "test");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Failed to write to file " + debug_quote(game + "/big.bin") +
                ": No space left on device (os error 28) (Check disk space and permissions)");
  // The last checkpoint still fits once the failed part file is removed.
  EXPECT_EQ(file_bytes(config_dir / "download_state.json"), checkpoint(false, {"a.bin", "b.bin"}, game, "test"));
  EXPECT_EQ(directory_names(game), (std::vector<std::string>{"a.bin", "b.bin"}));
}

// A checkpoint the configuration folder refused stays due: here the state
// file's name is taken by a folder until the last file is requested.
TEST_F(SpecificServerDownloadTest, ACheckpointThatCouldNotBeWrittenIsWrittenBeforeTheRunEnds) {
  serve_game("test", {{"a.bin", "a"}, {"b.bin", "b"}});
  // A non-empty directory at the state file's name makes checkpoint writes fail until b.bin's cut
  // response removes it just before its body.
  config_home.write("download_state.json/in-the-way", "x");
  LoopbackReply cut = LoopbackReply::body("partial", "application/octet-stream");
  cut.framing = LoopbackReply::Framing::cut_short;
  cut.before_piece = [&](std::size_t) { std::filesystem::remove_all(state_file()); };
  server.route("/files/b.bin", cut);

  ASSERT_FALSE(run().ok());
  // a.bin, finished while its checkpoint failed, is written on record before the run returns its
  // error.
  EXPECT_EQ(file_bytes(state_file()), checkpoint(false, {"a.bin"}, install_path(), "test"));
}

// Whichever way a run ends, the files it finished are on record.
TEST_F(SpecificServerDownloadTest, ARunEndedByAnExceptionLeavesEveryFinishedFileRecorded) {
  serve_game("test", {{"a.bin", "a"}, {"b.bin", "b"}, {"c.bin", "c"}});
  // Throws as soon as an event payload names c.bin. The exception leaves the command, yet the
  // first two files are recorded and nothing else stays in the folder.
  const Window closing{[](std::string_view, std::string payload) {
    if (payload.find("c.bin") != std::string::npos) throw std::runtime_error("the window is gone");
  }};

  EXPECT_THROW(start_download_for_specific_server(closing, install_path(), std::nullopt, "test"), std::runtime_error);
  EXPECT_EQ(file_bytes(state_file()), checkpoint(false, {"a.bin", "b.bin"}, install_path(), "test"));
  EXPECT_EQ(directory_names(install_path()), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST_F(SpecificServerDownloadTest, WhateverStandsAtAFileNameIsReplacedWithoutBeingOpenedOrFollowed) {
  const std::filesystem::path outside = temp.write("outside/kept.bin", "outside bytes");
  const std::filesystem::path target = std::filesystem::path(install_path()) / "data/a.bin";
  // Each case puts a different non-regular or shared entry at data/a.bin. The download must
  // replace it with a new regular file without writing through links, blocking on the pipe or
  // reading the device.
  const struct {
    const char* name;
    std::function<void()> place;
  } cases[] = {
      {"symbolic link to a file outside", [&] { std::filesystem::create_symlink(outside, target); }},
      {"hard link to a file outside", [&] { std::filesystem::create_hard_link(outside, target); }},
      {"pipe without a writer", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); }},
      {"symbolic link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", target); }},
  };
  serve_game("test", {{"data/a.bin", "new a"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(install_path());
    std::filesystem::remove(state_file());
    std::filesystem::create_directories(target.parent_path());
    c.place();

    const Status result = run();
    ASSERT_TRUE(result.ok()) << result.error();
    // symlink_status looks at the entry itself, so a link left in place would fail this check.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    EXPECT_EQ(game_file("data/a.bin"), "new a");
    // The hard-linked outside file keeps its bytes, so the name was replaced rather than rewritten
    // in place.
    EXPECT_EQ(file_bytes(outside), "outside bytes");
    EXPECT_EQ(directory_names(target.parent_path()), std::vector<std::string>{"a.bin"});
  }
}

TEST_F(SpecificServerDownloadTest, AFolderLinkedElsewhereStillReceivesItsFiles) {
  const std::filesystem::path other_disk = temp.path() / "other-disk/data";
  std::filesystem::create_directories(other_disk);
  std::filesystem::create_directories(install_path());
  // A symlinked folder inside the install path is followed: the file lands at the link's target,
  // and the link itself remains.
  std::filesystem::create_directory_symlink(other_disk, std::filesystem::path(install_path()) / "data");
  serve_game("test", {{"data/a.bin", "new a"}});

  const Status result = run();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(install_path()) / "data"));
  EXPECT_EQ(file_bytes(other_disk / "a.bin"), "new a");
  EXPECT_EQ(directory_names(other_disk), std::vector<std::string>{"a.bin"});
}

TEST_F(SpecificServerDownloadTest, AFailureAfterManyQuickFilesLeavesEveryFinishedFileRecorded) {
  std::vector<ServedFile> files;
  std::vector<std::string> finished;
  // Sixty tiny files finish faster than checkpoints come due. The 404 on the last must still leave
  // all sixty in the final checkpoint.
  for (int i = 0; i < 60; ++i) {
    files.push_back({"f" + std::to_string(i) + ".bin", std::to_string(i)});
    finished.push_back(files.back().path);
  }
  files.push_back({"last.bin", "last"});
  serve_game("test", files);
  server.route("/files/last.bin", LoopbackReply::body("gone", "text/plain", 404));

  ASSERT_FALSE(run().ok());
  EXPECT_EQ(file_bytes(state_file()), checkpoint(false, finished, install_path(), "test"));
}

TEST_F(SpecificServerDownloadTest, PathsLeavingTheInstallDirectoryAreRefused) {
  // Parent steps, absolute POSIX and Windows paths, a drive letter, a UNC share, mixed backslash
  // steps and a name with an embedded NUL byte must all be refused.
  const std::string hostile[] = {"../escaped.bin",  "a/../../escaped.bin", "/tmp/escaped.bin",
                                 "\\escaped.bin",   "C:\\escaped.bin",    "\\\\server\\share\\escaped.bin",
                                 "a\\..\\..\\e.bin", std::string("a\0b", 3)};
  for (const std::string& path : hostile) {
    SCOPED_TRACE(path);
    std::filesystem::remove(state_file());
    std::filesystem::remove_all(install_path());
    serve_game("test", {{"fine.bin", "fine"}});
    Manifest manifest;
    manifest.base_url = server.url("/files");
    // fine.bin comes first and is fetched; the hostile entry is refused before any request for it.
    manifest.files = {{"fine.bin", 4, sha256_hex("fine")}, {path, 1, sha256_hex("x")}};
    serve_manifest("test", manifest);
    const std::size_t requests_before = server.requests().size();

    const Status result = run();
    const std::string text =
        "Refused to download " + debug_quote(path) + ": the path leads outside the install directory";
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), text);
    EXPECT_EQ(events().back(), (RecordedEvent{"download-error", json_string(text)}));
    // Only the manifest and the safe file were requested.
    EXPECT_EQ(server.requests().size(), requests_before + 2);
    std::vector<std::string> top_level;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
      top_level.push_back(entry.path().filename().string());
    std::ranges::sort(top_level);
    // Nothing may appear next to the install folder.
    EXPECT_EQ(top_level, std::vector<std::string>{"game"});
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped.bin"));
  }
}

TEST_F(SpecificServerDownloadTest, AnEmptySelectionExplainsItself) {
  struct Case {
    const char* name;
    std::optional<FileList> files;
    std::vector<std::string> lines;  // after the login configuration line
    std::string requested;
  };
  const std::string base = server.url("/files");
  // Each selection leaves nothing once the login configuration is excluded. The run fails with the
  // same error and prints lines that depend on how the list was given. It sends one error event
  // whose "Requested:" part echoes the list as Some([...]) or None, and still creates the install
  // folder.
  const Case cases[] = {
      {"only the login configuration requested",
       FileList{"pelrune_login.cfg"},
       {prefix + "Requested files: [\"pelrune_login.cfg\"]",
        prefix + "Available manifest files: [\"pelrune_login.cfg\"]", prefix + "Manifest base_url: '" + base + "'",
        prefix + "Found potential matches with path normalization: [(\"pelrune_login.cfg\", \"pelrune_login.cfg\")]"},
       "Some([\"pelrune_login.cfg\"])"},
      {"empty list",
       FileList{},
       {prefix + "Requested files: []", prefix + "Available manifest files: [\"pelrune_login.cfg\"]",
        prefix + "Manifest base_url: '" + base + "'"},
       "Some([])"},
      {"no list",
       std::nullopt,
       {prefix + "No specific files requested, but manifest has 0 files (excluding pelrune_login.cfg)"},
       "None"},
  };
  serve_game("test", {{"pelrune_login.cfg", "cfg"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture console;
    const std::size_t events_before = events().size();
    const Status result = run(c.files);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "No files to download. Manifest may be missing entries or base_url.");
    const auto lines = console.out();
    const auto login_line =
        std::ranges::find(lines, prefix + "Excluding pelrune_login.cfg from download as it's managed locally by the launcher");
    ASSERT_NE(login_line, lines.end());
    // Compares every line after the login exclusion line, so no other line may follow.
    EXPECT_EQ(std::vector<std::string>(login_line + 1, lines.end()), c.lines);
    ASSERT_EQ(events().size(), events_before + 1);
    EXPECT_EQ(events().back(),
              (RecordedEvent{"download-error",
                             json_string("No files to download. Check that the manifest contains the requested files "
                                         "and base_url is set. Requested: " +
                                         c.requested)}));
    EXPECT_TRUE(std::filesystem::is_directory(install_path()));
  }
}

TEST_F(SpecificServerDownloadTest, FileSystemFailuresNameThePath) {
  struct Case {
    const char* name;
    std::string blocker;  // a file or directory that is in the way, below the temp dir
    bool blocker_is_directory;
    std::string expected_start;
  };
  const std::string game = install_path();
  // A file or directory sits where the install folder, a subfolder or a file must go. Each error
  // names the blocked path, is printed last with the prefix and is sent as download-error, and
  // nothing is captured.
  const Case cases[] = {
      {"install directory is a file", "game", false,
       "Failed to create install directory " + debug_quote(game) + ": "},
      {"parent directory is a file", "game/data", false,
       "Failed to create directory " + debug_quote(game + "/data") + ": "},
      {"file is a directory", "game/data/a.bin", true, "Failed to create file " + debug_quote(game + "/data/a.bin") + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(install_path());
    if (c.blocker_is_directory) {
      std::filesystem::create_directories(temp.path() / c.blocker);
    } else {
      temp.write(c.blocker, "in the way");
    }
    serve_game("test", {{"data/a.bin", "a"}});
    ConsoleCapture console;
    const Status result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with(c.expected_start)) << result.error();
    EXPECT_EQ(console.out().back(), prefix + result.error());
    EXPECT_EQ(events().back(), (RecordedEvent{"download-error", json_string(result.error())}));
    EXPECT_TRUE(crashes.captures().empty());
  }
}

TEST_F(SpecificServerDownloadTest, AManifestFailureIsPrintedAndSentButNotCaptured) {
  server.route("/live/manifest.json", LoopbackReply::body("{}", "application/json", 503));
  ConsoleCapture console;
  // "Live" in this spelling is not recognized and falls back to live. The 503 text shows the
  // manifest URL with its token value replaced by [REDACTED]. The failure is printed and sent as
  // the only event, is not captured, and no install folder is made.
  const Status result = run(std::nullopt, "Live");
  const std::string text =
      "Failed to fetch manifest from " + server.url("/live/manifest.json?token=[REDACTED]") + ": HTTP 503 - Service Unavailable";
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), text);
  const auto lines = console.out();
  EXPECT_TRUE(contains_in_order(lines, {prefix + "Unknown server type 'Live', defaulting to live", prefix + text}));
  EXPECT_EQ(lines.back(), prefix + text);
  EXPECT_EQ(events(), (std::vector<RecordedEvent>{{"download-error", json_string(text)}}));
  EXPECT_TRUE(crashes.captures().empty());
  EXPECT_FALSE(std::filesystem::exists(install_path()));
}

}  // namespace
