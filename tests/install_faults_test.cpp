// Faults on the road from the file server to a verified install, each
// followed by a later run: whatever a fault interrupts is neither recorded
// as installed nor written outside the install folder, and the next run
// completes the install.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config_home.hpp"
#include "event_log.hpp"
#include "file_bytes.hpp"
#include "game_files/model_json.hpp"
#include "utils/sha256_hasher.hpp"
#include "loopback_http_server.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "temp_dir.hpp"

namespace {

using nlohmann::json;

// Takes the list by value and returns a sorted copy, so comparisons ignore the order in which
// files were verified or recorded.
FileList sorted(FileList files) {
  std::sort(files.begin(), files.end());
  return files;
}

struct ServedFile {
  std::string path;
  std::string content;
};

// The map is 70000 bytes, so a cut-off after 40000 leaves it only partly downloaded.
const std::vector<ServedFile> game = {
    {"Pelrune.exe", "demo client"},
    {"data/maps/harbour.map", std::string(70000, 'h')},
    {"data/sounds/bell.ogg", "ding"},
};

class InstallFaultsTest : public ::testing::Test {
 protected:
  // server_config.json gets the same entry under test, development and live, each pointing the
  // manifest URL at the loopback server; the manifest and every game file are served before any
  // test body runs.
  InstallFaultsTest() {
    const std::string server = json{{"login_address", "127.0.0.1"},
                                    {"login_port", 7000},
                                    {"manifest_url", files_server_.url("/manifest.json")}}
                                   .dump();
    config_.write("server_config.json",
                  R"({"test":)" + server + R"(,"development":)" + server + R"(,"live":)" + server + "}");
    serve_manifest(game);
    for (const ServedFile& file : game) serve(file.path, LoopbackReply::body(file.content));
  }

  // Lists each file with its size and the SHA-256 of its content, and sets baseUrl to /files, so
  // each file is fetched from /files/<path>.
  void serve_manifest(const std::vector<ServedFile>& files) {
    json entries = json::array();
    for (const ServedFile& file : files)
      entries.push_back({{"path", file.path}, {"size", file.content.size()}, {"hash", sha256_hex(file.content)}});
    const json manifest = {{"files", entries}, {"baseUrl", files_server_.url("/files")}, {"lastUpdated", "today"}};
    files_server_.route("/manifest.json", LoopbackReply::body(manifest.dump(), "application/json"));
  }
  void serve(const std::string& path, LoopbackReply reply) { files_server_.route("/files/" + path, std::move(reply)); }
  // Restores the good reply for one game file after a test served a fault for it; a path not in
  // game changes nothing.
  void serve_game_file(const std::string& path) {
    for (const ServedFile& file : game)
      if (file.path == path) serve(path, LoopbackReply::body(file.content));
  }

  // nullopt installs everything in the manifest, while a list installs only those paths; both use
  // the test entry of the server config.
  Status install(const std::optional<FileList>& files = std::nullopt) {
    return start_download_for_specific_server(events_.window(), install_dir(), files, "test");
  }
  Result<FileList> verify() { return verify_files_for_specific_server(events_.window(), install_dir(), "test"); }

  std::string install_dir() const { return (root_.path() / "game").string(); }
  std::filesystem::path installed(const std::string& path) const { return root_.path() / "game" / path; }
  // A missing file gives a null json, and unparsable text gives a discarded value because parse is
  // called without exceptions.
  json stored_state() const {
    const auto text = file_bytes(config_.file("download_state.json"));
    return text ? json::parse(*text, nullptr, false) : json();
  }
  std::vector<std::string> recorded_files() const {
    const json state = stored_state();
    // A state that is not an object, or has no completed_files, counts as nothing recorded.
    if (!state.is_object() || !state.contains("completed_files")) return {};
    return sorted(state["completed_files"].get<FileList>());
  }
  // Accepts only the manifest and the real game paths, so a request for any hostile path fails the
  // check below.
  bool is_game_request(const std::string& request_path) const {
    if (request_path == "/manifest.json") return true;
    return std::any_of(game.begin(), game.end(),
                       [&](const ServedFile& file) { return request_path == "/files/" + file.path; });
  }
  // Checks the bytes on disk, the recorded list and complete=true together, since a finished
  // install must agree on all three.
  void expect_whole_game_installed() const {
    for (const ServedFile& file : game) EXPECT_EQ(file_bytes(installed(file.path)), file.content) << file.path;
    EXPECT_EQ(recorded_files(), (std::vector<std::string>{"Pelrune.exe", "data/maps/harbour.map", "data/sounds/bell.ogg"}));
    EXPECT_EQ(stored_state().value("complete", false), true);
  }

  // A temporary config home, a root that holds the install folder, and the loopback file server,
  // all fresh for each test.
  TempConfigHome config_;
  TempDir root_;
  LoopbackHttpServer files_server_;
  EventLog events_;
  ConsoleCapture console_;
  CrashRecorder crashes_;
  SleepRecorder sleeps_;
};

class DownloadFaultsTest : public InstallFaultsTest {};

struct ServerFault {
  const char* name;
  LoopbackReply reply;
  const char* error_start;
};

// One 40000-byte piece whose connection ends before the announced length, so the client gets part
// of the map and then a broken stream.
LoopbackReply cut_off_mid_file() {
  LoopbackReply reply;
  reply.pieces = {std::string(40000, 'h')};
  reply.framing = LoopbackReply::Framing::cut_short;
  return reply;
}

class InstallServerFaultTest : public DownloadFaultsTest, public ::testing::WithParamInterface<ServerFault> {};

TEST_P(InstallServerFaultTest, TheFileIsNotRecordedAndALaterRunCompletesTheInstall) {
  const ServerFault& fault = GetParam();
  serve("data/maps/harbour.map", fault.reply);

  // The map fails while the first manifest file has already been recorded and bell.ogg, after the
  // map, is never reached.
  const Status interrupted = install();
  ASSERT_FALSE(interrupted.ok());
  EXPECT_TRUE(interrupted.error().starts_with(fault.error_start)) << interrupted.error();
  EXPECT_EQ(recorded_files(), std::vector<std::string>{"Pelrune.exe"});
  // The default of true makes a missing key fail the check instead of passing it.
  EXPECT_EQ(stored_state().value("complete", true), false);

  serve_game_file("data/maps/harbour.map");
  // Verification lists both files that are not whole on disk: the failed map and the bell.ogg that
  // was never fetched.
  const Result<FileList> needing_repair = verify();
  ASSERT_TRUE(needing_repair.ok()) << needing_repair.error();
  EXPECT_EQ(sorted(needing_repair.value()), (FileList{"data/maps/harbour.map", "data/sounds/bell.ogg"}));

  // Passing that list downloads only those two files, and the state must still end up complete
  // with all three recorded.
  const Status repaired = install(needing_repair.value());
  ASSERT_TRUE(repaired.ok()) << repaired.error();
  expect_whole_game_installed();
  // An empty list from verify means nothing is left to repair.
  EXPECT_EQ(verify().value(), FileList{});
}

// Each instance is named after its fault, and error_start is the prefix the install error must
// begin with.
INSTANTIATE_TEST_SUITE_P(
    Faults, InstallServerFaultTest,
    ::testing::Values(ServerFault{"connection_dropped_mid_file", cut_off_mid_file(), "Failed to read download stream for data/maps/harbour.map: "},
                      ServerFault{"status_500", LoopbackReply::body("boom", std::nullopt, 500),
                                  "Failed to download data/maps/harbour.map: HTTP 500 - Internal Server Error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFaultsTest, AFileWhoseHashDoesNotMatchIsNotRecordedAndIsRepairedLater) {
  // bell.ogg is served with content that does not match its manifest hash, so the run downloads it
  // without recording it, yet still returns ok.
  serve("data/sounds/bell.ogg", LoopbackReply::body("dong"));

  const Status installed_once = install();
  ASSERT_TRUE(installed_once.ok()) << installed_once.error();
  EXPECT_EQ(recorded_files(), (std::vector<std::string>{"Pelrune.exe", "data/maps/harbour.map"}));
  EXPECT_EQ(verify().value(), FileList{"data/sounds/bell.ogg"});

  serve_game_file("data/sounds/bell.ogg");
  const Status repaired = install(FileList{"data/sounds/bell.ogg"});
  ASSERT_TRUE(repaired.ok()) << repaired.error();
  expect_whole_game_installed();
  EXPECT_EQ(verify().value(), FileList{});
}

TEST_F(DownloadFaultsTest, AManifestWithHostilePathsWritesNothingOutsideTheInstallFolder) {
  const std::filesystem::path outside = root_.path() / "outside.txt";
  // Relative escapes, an absolute path outside the folder, and a backslash form; each is added to
  // the manifest and served as "planted".
  const std::vector<std::string> hostile_paths = {"../outside.txt", "data/../../outside.txt", outside.string(),
                                                  "..\\outside.txt"};
  std::vector<ServedFile> manifest = game;
  for (const std::string& path : hostile_paths) {
    manifest.push_back({path, "planted"});
    serve(path, LoopbackReply::body("planted"));
  }
  serve_manifest(manifest);

  // Each entry point runs with no file list and with the hostile paths as an explicit list;
  // results are ignored because only what lands on disk and what is fetched matters.
  for (const auto& files : {std::optional<FileList>(), std::optional<FileList>(hostile_paths)}) {
    (void)install(files);
    (void)start_download(events_.window(), install_dir(), files, std::string("test"));
    (void)verify();
  }

  EXPECT_FALSE(std::filesystem::exists(outside));
  // The root may hold only the install folder.
  for (const auto& entry : std::filesystem::directory_iterator(root_.path()))
    EXPECT_EQ(entry.path().filename(), "game") << "written outside the install folder: " << entry.path();
  // Each request must be for the manifest or a real game file, so a hostile path must not even be
  // fetched.
  for (const std::string& path : files_server_.requested_paths())
    EXPECT_TRUE(is_game_request(path)) << "requested " << path;
}

TEST_F(DownloadFaultsTest, ACorruptedStateFileBetweenRunsIsReplacedAndTheInstallCompletes) {
  // Empty text, cut-off JSON, non-text bytes, fields of the wrong type, and an array in place of
  // an object.
  const std::vector<std::string> corruptions = {"", "{\"install_path\":\"", "\x89PNG\r\n\x1a\n\xff\xfe",
                                                R"({"install_path":7,"completed_files":"all"})", "[]"};
  for (const std::string& corruption : corruptions) {
    SCOPED_TRACE(corruption);
    // Each round starts from a complete install, then corrupts the state and deletes bell.ogg.
    ASSERT_TRUE(install().ok());
    config_.write("download_state.json", corruption);
    std::filesystem::remove(installed("data/sounds/bell.ogg"));

    const Result<FileList> needing_repair = verify();
    ASSERT_TRUE(needing_repair.ok()) << needing_repair.error();
    // Verification finds the deleted file from the disk even though the state cannot be read.
    EXPECT_EQ(needing_repair.value(), FileList{"data/sounds/bell.ogg"});
    const Status repaired = install(needing_repair.value());
    ASSERT_TRUE(repaired.ok()) << repaired.error();
    EXPECT_EQ(file_bytes(installed("data/sounds/bell.ogg")), "ding");
    EXPECT_EQ(stored_state().value("complete", false), true);
    // The rewritten state records the install folder again.
    EXPECT_EQ(stored_state().value("install_path", ""), install_dir());

    const Status whole_run = install();
    ASSERT_TRUE(whole_run.ok()) << whole_run.error();
    expect_whole_game_installed();
  }
}

TEST_F(DownloadFaultsTest, AKillAtAnyMomentLeavesAStateThatParsesAndTheNextRunCompletesTheInstall) {
  std::vector<ServedFile> many;
  // 120 files spread over seven folders, 100 to 219 bytes long, so a kill can land between many
  // separate file writes.
  for (int i = 0; i < 120; ++i)
    many.push_back({"data/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin",
                    std::string(static_cast<std::size_t>(100 + i), static_cast<char>('a' + i % 26))});
  serve_manifest(many);
  for (const ServedFile& file : many) serve(file.path, LoopbackReply::body(file.content));
  auto served_content = [&](const std::string& path) {
    return std::ranges::find(many, path, &ServedFile::path)->content;
  };
  FileList all_paths;
  for (const ServedFile& file : many) all_paths.push_back(file.path);

  // The child is killed after 1, 30 or 100 more requests reach the server, so the kill lands
  // early, midway or late in the run.
  for (const std::size_t killed_after : {1u, 30u, 100u}) {
    SCOPED_TRACE(killed_after);
    // Each round starts with no install folder and no state file, so only the killed run can have
    // written either.
    std::filesystem::remove_all(install_dir());
    std::filesystem::remove(config_.file("download_state.json"));
    const std::size_t requests_before = files_server_.requests().size();
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
      (void)install();
      ::_exit(0);
    }
    bool reached = false;
    // Polls every 5 ms for up to 6000 tries, about 30 seconds, until the request count is reached.
    for (int i = 0; i < 6000 && !reached; ++i) {
      reached = files_server_.requests().size() >= requests_before + killed_after;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(run, SIGKILL);
    ASSERT_EQ(::waitpid(run, nullptr, 0), run);
    ASSERT_TRUE(reached);

    // What the killed run recorded parses and names only whole files.
    if (const auto text = file_bytes(config_.file("download_state.json"))) {
      const auto state = parse_download_state(*text);
      ASSERT_TRUE(state.ok()) << *text;
      // Each path the killed run recorded must hold its full served content.
      for (const std::string& path : state.value().completed_files)
        EXPECT_EQ(file_bytes(installed(path)), served_content(path)) << path;
    }
    // The resumed run in this process must finish all 120 files and mark the state complete.
    const Status resumed = install();
    ASSERT_TRUE(resumed.ok()) << resumed.error();
    for (const ServedFile& file : many) EXPECT_EQ(file_bytes(installed(file.path)), file.content) << file.path;
    EXPECT_EQ(recorded_files(), sorted(all_paths));
    EXPECT_EQ(stored_state().value("complete", false), true);
  }
}

TEST_F(InstallFaultsTest, TwoVerificationsAtOnceGiveTheSameAnswer) {
  // Installs the game by writing the files directly, then deletes one file and truncates the map
  // to 1000 bytes.
  for (const ServedFile& file : game) root_.write(std::filesystem::path("game") / file.path, file.content);
  std::filesystem::remove(installed("Pelrune.exe"));
  std::filesystem::resize_file(installed("data/maps/harbour.map"), 1000);
  const FileList damaged = {"Pelrune.exe", "data/maps/harbour.map"};  // sorted

  for (int round = 0; round < 5; ++round) {
    // verify_files and the fixture's verify run at the same time on separate threads for five
    // rounds, and both must report the same two damaged files.
    auto sequential = std::async(std::launch::async, [&] { return verify_files(events_.window(), install_dir()); });
    auto parallel = std::async(std::launch::async, [&] { return verify(); });
    const Result<FileList> first = sequential.get();
    const Result<FileList> second = parallel.get();
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(sorted(first.value()), damaged);
    EXPECT_EQ(sorted(second.value()), damaged);
  }
}

}  // namespace
