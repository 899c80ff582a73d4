// Download runs never overlap: runs of one process go one after the other in
// the order they arrived, and a run waits while another launcher process is
// downloading.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "download_fixture.hpp"
#include "game_files/download_run_turn.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "utils/debug_quote.hpp"

namespace {

// Each run that has to wait for its turn prints this once; the tests count it to know that a run
// has reached the wait.
const std::string waiting_line = "start_download_for_specific_server: Waiting for another download to finish";

// Polls until the condition holds; false after a generous time.
template <typename Condition>
bool eventually(Condition condition) {
  // 2000 polls 5 ms apart: about 10 s before giving up.
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class DownloadRunTurnsTest : public DownloadFixture {
 protected:
  // The server type's game under a base URL of its own.
  void serve_files(const std::string& server_type, const std::vector<ServedFile>& files,
                   std::function<void(std::size_t)> before_first_file = {}) {
    // Each server type gets its own base URL, so requested_paths shows which run asked for what
    // even when file names are shared.
    Manifest manifest;
    manifest.base_url = server.url("/" + server_type + "-files");
    for (const ServedFile& file : files) {
      manifest.files.push_back({file.path, file.content.size(), sha256_hex(file.content)});
      LoopbackReply reply = LoopbackReply::body(file.content, "application/octet-stream");
      // Only the first file's reply gets the hook, so a test can block inside it to hold a run in
      // the middle of its download.
      if (&file == &files.front()) reply.before_piece = before_first_file;
      server.route("/" + server_type + "-files/" + file.path, reply);
    }
    serve_manifest(server_type, manifest);
  }
  std::future<Status> start_run(const std::string& server_type) {
    // Each run gets its own thread, so several runs can be in flight at once.
    return std::async(std::launch::async, [this, server_type] {
      return start_download_for_specific_server(window, install_path(), std::nullopt, server_type);
    });
  }
  std::size_t waiting_lines() const {
    return static_cast<std::size_t>(std::ranges::count(console.out(), waiting_line));
  }

  // These live for the whole test, so the console lines and sleeps of every run are captured.
  ConsoleCapture console;
  CrashRecorder crashes;
  SleepRecorder sleeps;
};

TEST_F(DownloadRunTurnsTest, RunsOfOneProcessGoOneAfterTheOtherInArrivalOrder) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The live run blocks in its first file until release is set, keeping its turn while the other
  // runs arrive.
  serve_files("live", {{"shared.bin", "live bytes"}, {"live.bin", "l"}}, [released](std::size_t) { released.wait(); });
  serve_files("test", {{"shared.bin", "test bytes, longer"}, {"test.bin", "t"}});
  serve_files("development", {{"development.bin", "d"}});

  auto first = start_run("live");
  // Two requests, the manifest and shared.bin, show that the first run is inside its download.
  ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));  // held in its first file
  auto second = start_run("test");
  ASSERT_TRUE(eventually([&] { return waiting_lines() == 1; }));
  auto third = start_run("development");
  ASSERT_TRUE(eventually([&] { return waiting_lines() == 2; }));
  // Still two: neither waiting run has sent even its manifest request.
  EXPECT_EQ(server.requests().size(), 2u) << "a waiting run has started";

  // Unblocks the live run; each get() then waits for that run to finish and returns its Status.
  release.set_value();
  for (auto* run : {&first, &second, &third}) {
    const Status result = run->get();
    EXPECT_TRUE(result.ok()) << result.error();
  }
  // Each run went through whole before the next one sent its first request.
  EXPECT_EQ(server.requested_paths(),
            (std::vector<std::string>{"/live/manifest.json", "/live-files/shared.bin", "/live-files/live.bin",
                                      "/test/manifest.json", "/test-files/shared.bin", "/test-files/test.bin",
                                      "/development/manifest.json", "/development-files/development.bin"}));
  // shared.bin holds the test run's bytes because that run wrote it after the live run did.
  EXPECT_EQ(game_file("shared.bin"), "test bytes, longer");
  EXPECT_EQ(waiting_lines(), 2u);
  EXPECT_EQ(sleeps.sleeps().size(), 3u);  // each run's pause before "download-complete"
}

TEST_F(DownloadRunTurnsTest, ARunWaitsWhileAnotherProcessDownloads) {
  serve_files("test", {{"a.bin", "a"}});
  // Two pipes: the child reports through locked that it holds the turn, then waits on release
  // before it exits.
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // Another launcher process in the middle of a download run.
    const DownloadRunTurn turn("other process waiting");
    char byte = 'x';
    if (::write(locked[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);

  auto run = start_run("test");
  ASSERT_TRUE(eventually([&] { return waiting_lines() == 1; }));
  // A further 100 ms with no request shows that the run is really waiting, not just slow to print.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.requests().empty()) << "the run went on while another process held its turn";
  EXPECT_EQ(console.out(), (std::vector<std::string>{"start_download_for_specific_server called with server_type: 'test'",
                                                     waiting_line}));

  // The child exits once it reads this byte, which gives up its turn and lets the run go on.
  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  // 0 means the child exited normally with code 0, so both of its pipe operations succeeded.
  EXPECT_EQ(status, 0);
  const Status result = run.get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(game_file("a.bin"), "a");
  EXPECT_EQ(waiting_lines(), 1u);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
}

// A lock the system refuses (here download.lock is a folder) is said once,
// and the runs go on without it.
TEST_F(DownloadRunTurnsTest, ALockThatCannotBeTakenIsReportedOnceAndTheRunsGoOn) {
  serve_files("test", {{"a.bin", "a"}});
  const std::filesystem::path lock_path = config_home.file(download_lock_file_name);
  // A directory where the lock file should be makes taking the lock fail.
  std::filesystem::create_directories(lock_path);

  // Two runs, yet the error line must appear only once, and neither run waits.
  for (int run = 0; run < 2; ++run) {
    const Status result = start_run("test").get();
    ASSERT_TRUE(result.ok()) << result.error();
  }
  EXPECT_EQ(console.err(), std::vector<std::string>{"Cannot lock " + debug_quote(lock_path.string()) +
                                                    ": Is a directory (os error 21); downloads go on without keeping "
                                                    "other launcher processes out"});
  EXPECT_EQ(waiting_lines(), 0u);
}

}  // namespace
