/*
 * Pins the on-disk format and console behaviour of the download state file, each case in a fresh
 * configuration home. A case sets up a starting state with arrange(), then captures console output
 * and crash-recorder traffic around one call to save_download_checkpoint, get_download_state or
 * debug_read_state. It then compares the file bytes, the returned value, the printed lines, the
 * breadcrumbs and the captures with fixed expectations. Expected lines carry a {dir} placeholder
 * that home.expand_all fills in with the temporary configuration folder.
 */
#include "game_files/download_state.hpp"

#include <gtest/gtest.h>

#include "config_home.hpp"
#include "file_bytes.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "recorded_texts.hpp"

namespace {

// The golden save is compact with no spaces, and its keys are in alphabetical order (complete,
// completed_files, install_path, server_type); the backslash in the install path is escaped as
// JSON requires.
const std::string checkpoint_golden =
    R"({"complete":false,"completed_files":["a.tre","b.tre"],"install_path":"D:\\Games","server_type":"test"})";

// A full state whose manifest uses the camelCase keys baseUrl and lastUpdated, plus keys (mirror,
// note) that loading must pass over; saving over it must keep only the four checkpoint keys.
const std::string full_with_unknown_keys = R"({
  "install_path": "/games/vx",
  "completed_files": [
    "a.tre"
  ],
  "manifest": {
    "files": [
      {
        "path": "a.tre",
        "size": 12,
        "hash": "ab"
      }
    ],
    "baseUrl": "http://h/",
    "lastUpdated": "today",
    "mirror": "ignored"
  },
  "complete": true,
  "server_type": "live",
  "note": [1, {"x": null}]
})";

// Printed before every read that finds the configuration folder; expand_all replaces {dir}.
const std::string attempting = "Attempting to load state from: \"{dir}/download_state.json\"";
const std::string no_such_file = "No such file or directory (os error 2)";

// One run of an operation from a starting state, in a fresh configuration home.
struct Start {
  std::optional<std::string> state_file;  // nullopt: none
  bool directory_in_place = false;        // a non-empty directory where the file belongs
  bool unresolvable = false;              // neither XDG_CONFIG_HOME nor HOME usable
};

Start state_file(std::string content) { return {std::move(content), false, false}; }
const Start no_file{std::nullopt, false, false};
const Start directory_in_place{std::nullopt, true, false};
const Start unresolvable{std::nullopt, false, true};

// Writes the files of a start; an unresolvable start writes nothing here, and the caller applies
// it with NoConfigDir. Writing a file under download_state.json/ leaves a directory holding that
// file at the state file's path.
void arrange(const TempConfigHome& home, const Start& start) {
  if (start.state_file) home.write("download_state.json", *start.state_file);
  if (start.directory_in_place) home.write("download_state.json/inside", "x");
}

}  // namespace

// A save replaces the whole file, so the manifest and unknown keys of the earlier full state are
// gone; an empty list and an empty server type still write all four keys. Neither save prints or
// reports anything.
TEST(SaveDownloadCheckpoint, WritesCompactSortedFourKeyObject) {
  TempConfigHome home;
  home.write("download_state.json", full_with_unknown_keys);
  ConsoleCapture console;
  CrashRecorder recorder;

  save_download_checkpoint("D:\\Games", {"a.tre", "b.tre"}, false, "test");
  EXPECT_EQ(file_bytes(home.file("download_state.json")), checkpoint_golden);

  save_download_checkpoint("/g", {}, true, "");
  EXPECT_EQ(file_bytes(home.file("download_state.json")),
            R"({"complete":true,"completed_files":[],"install_path":"/g","server_type":""})");
  EXPECT_TRUE(console.lines().empty());
  EXPECT_TRUE(recorder.captures().empty());
}

// The save returns true when it wrote the file and false otherwise, and fails silently: a
// directory in the file's place is left untouched, and with no usable folder nothing at all
// appears under home.
TEST(SaveDownloadCheckpoint, CreatesTheFolderAndFailsSilently) {
  {
    TempConfigHome home;
    EXPECT_TRUE(save_download_checkpoint("/g", {"x"}, false, "live"));
    EXPECT_EQ(file_bytes(home.file("download_state.json")),
              R"({"complete":false,"completed_files":["x"],"install_path":"/g","server_type":"live"})");
  }
  {
    TempConfigHome home;
    arrange(home, directory_in_place);
    ConsoleCapture console;
    CrashRecorder recorder;
    EXPECT_FALSE(save_download_checkpoint("/g", {"x"}, false, "live"));
    EXPECT_TRUE(std::filesystem::is_directory(home.file("download_state.json")));
    EXPECT_TRUE(console.lines().empty());
    EXPECT_TRUE(recorder.captures().empty());
    EXPECT_TRUE(recorder.breadcrumbs().empty());
  }
  {
    TempConfigHome home;
    NoConfigDir no_config_dir;
    EXPECT_FALSE(save_download_checkpoint("/g", {"x"}, false, "live"));
    EXPECT_TRUE(std::filesystem::is_empty(home.home()));
  }
}

// Each row names a start, the state expected back, and the console lines, breadcrumbs and captures
// expected. Read failures end their breadcrumb with "may not exist or be inaccessible" and print
// no content line. Parse failures print the content first and end with "may be corrupted". Only
// the unresolvable folder prints no "Attempting" line and reports through a capture.
TEST(GetDownloadState, TableOfStartingStates) {
  struct Case {
    const char* name;
    Start start;
    std::optional<DownloadState> state;
    std::vector<std::string> out;
    std::vector<std::string> breadcrumbs;
    std::vector<std::string> captures;
  };
  // A checkpoint has no manifest key, so it loads with an empty default manifest, logged as files:
  // [] with empty base_url and last_updated.
  const DownloadState from_checkpoint{"D:\\Games", {"a.tre", "b.tre"}, {}, false, "test"};
  // The JSON keys baseUrl and lastUpdated fill the base_url and last_updated fields; the unknown
  // keys leave no trace.
  const DownloadState from_full{"/games/vx", {"a.tre"}, {{{"a.tre", 12, "ab"}}, "http://h/", "today"}, true, "live"};
  // In the duplicate-key row, column 47 is the closing quote of the second "complete": { is 1,
  // "install_path" ends at 15, the colon is 16, "/g" ends at 20, the comma is 21, "complete" ends
  // at 31, the colon is 32, true ends at 36, the comma is 37, and the next "complete" ends at 47.
  const Case cases[] = {
      {"no file",
       no_file,
       std::nullopt,
       {attempting, "Failed to read state file: " + no_such_file},
       {"Failed to read download state file: " + no_such_file + ". File may not exist or be inaccessible."},
       {}},
      {"empty file",
       state_file(""),
       std::nullopt,
       {attempting, "State file content: ", "Failed to parse state file: EOF while parsing a value at line 1 column 0"},
       {"Failed to parse download state file: EOF while parsing a value at line 1 column 0. File may be corrupted."},
       {}},
      {"checkpoint form",
       state_file(checkpoint_golden),
       from_checkpoint,
       {attempting, "State file content: " + checkpoint_golden,
        R"(Successfully loaded state: DownloadState { install_path: "D:\\Games", completed_files: ["a.tre", "b.tre"], )"
        R"(manifest: Manifest { files: [], base_url: "", last_updated: "" }, complete: false, server_type: "test" })"},
       {},
       {}},
      {"full form with unknown keys",
       state_file(full_with_unknown_keys),
       from_full,
       {attempting, "State file content: " + full_with_unknown_keys,
        R"(Successfully loaded state: DownloadState { install_path: "/games/vx", completed_files: ["a.tre"], )"
        R"(manifest: Manifest { files: [GameFile { path: "a.tre", size: 12, hash: "ab" }], base_url: "http://h/", )"
        R"(last_updated: "today" }, complete: true, server_type: "live" })"},
       {},
       {}},
      {"duplicate key",
       state_file("{\"install_path\":\"/g\",\"complete\":true,\"complete\":true}"),
       std::nullopt,
       {attempting, "State file content: {\"install_path\":\"/g\",\"complete\":true,\"complete\":true}",
        "Failed to parse state file: duplicate field `complete` at line 1 column 47"},
       {"Failed to parse download state file: duplicate field `complete` at line 1 column 47. File may be corrupted."},
       {}},
      {"not UTF-8",
       state_file("{\"install_path\":\"\xe9\"}"),
       std::nullopt,
       {attempting, "Failed to read state file: stream did not contain valid UTF-8"},
       {"Failed to read download state file: stream did not contain valid UTF-8. File may not exist or be "
        "inaccessible."},
       {}},
      {"directory in the file's place",
       directory_in_place,
       std::nullopt,
       {attempting, "Failed to read state file: Is a directory (os error 21)"},
       {"Failed to read download state file: Is a directory (os error 21). File may not exist or be inaccessible."},
       {}},
      {"unresolvable folder",
       unresolvable,
       std::nullopt,
       {"Failed to get project directories"},
       {},
       {"Failed to get project directories for download state"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    arrange(home, c.start);
    // NoConfigDir is emplaced only for the unresolvable row, and it lives to the end of the
    // iteration, covering the call below.
    std::optional<NoConfigDir> no_config_dir;
    if (c.start.unresolvable) no_config_dir.emplace();
    ConsoleCapture console;
    CrashRecorder recorder;

    EXPECT_EQ(get_download_state(), c.state);

    EXPECT_EQ(console.out(), home.expand_all(c.out));
    EXPECT_EQ(breadcrumb_texts(recorder), c.breadcrumbs);
    EXPECT_EQ(capture_texts(recorder), c.captures);
  }
}

// Unlike get_download_state, the debug read returns the file's text unparsed, so non-JSON and
// empty content succeed, and no row records any breadcrumb or capture.
TEST(DebugReadState, AnswersTheRawTextAndCapturesNothing) {
  struct Case {
    const char* name;
    Start start;
    bool ok;
    std::string answer;  // the text, or the error
    std::vector<std::string> out;
  };
  const std::string reading = "Debug: Reading state file from: \"{dir}/download_state.json\"";
  const Case cases[] = {
      {"not JSON", state_file("half{\r\n"), true, "half{\r\n", {reading, "Debug: Raw state file content: half{\\r\n"}},
      {"empty", state_file(""), true, "", {reading, "Debug: Raw state file content: "}},
      {"no file",
       no_file,
       false,
       "Failed to read state file: " + no_such_file,
       {reading, "Debug: Failed to read state file: " + no_such_file}},
      {"unresolvable folder",
       unresolvable,
       false,
       "Failed to get project directories",
       {"Debug: Failed to get project directories"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    arrange(home, c.start);
    std::optional<NoConfigDir> no_config_dir;
    if (c.start.unresolvable) no_config_dir.emplace();
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = debug_read_state();

    // ASSERT stops the case when ok differs, so the next line never asks an error result for
    // value() or a value for error().
    ASSERT_EQ(result.ok(), c.ok);
    EXPECT_EQ(c.ok ? result.value() : result.error(), c.answer);
    EXPECT_EQ(console.out(), home.expand_all(c.out));
    EXPECT_TRUE(recorder.captures().empty());
    EXPECT_TRUE(recorder.breadcrumbs().empty());
  }
}
