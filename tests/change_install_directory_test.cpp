/*
 * Drives change_install_directory through a table of starting states for the install path and the
 * configuration folder. Each case prepares files in a fresh temporary config home, can unset both
 * environment variables, and sets the global verification_cancelled flag before the call. It then
 * checks the returned error, the bytes of download_state.json, console output, crash breadcrumbs
 * and captures, the flag, and the sleeps that were recorded. Expected texts hold {home} and {dir}
 * placeholders, expanded per case, because the temporary paths change on every run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "config_home.hpp"
#include "file_bytes.hpp"
#include "game_files/verification_flag.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "runtime/sleeper.hpp"
#include "recorded_texts.hpp"

namespace {

// The state file expected after a successful change: indented, pointing at the new install path,
// with no completed files, an empty manifest and complete false. Only the server type varies; the
// table keeps a stored one ("test", or even "") and uses "live" when no record could be loaded.
std::string full_form(const std::string& server_type) {
  return R"({
  "install_path": "{home}/Games/Vireon",
  "completed_files": [],
  "manifest": {
    "files": [],
    "baseUrl": "",
    "lastUpdated": ""
  },
  "complete": false,
  "server_type": ")" +
         server_type + R"("
})";
}

// A stored record listing f0.tre through f9.tre; the ternary puts a comma before every name but
// the first.
std::string ten_file_checkpoint() {
  std::string files;
  for (int i = 0; i < 10; ++i) files += std::string(i ? "," : "") + "\"f" + std::to_string(i) + ".tre\"";
  return R"({"complete":false,"completed_files":[)" + files +
         R"(],"install_path":"/old","server_type":"test"})";
}

const std::string new_path = "{home}/Games/Vireon";
const std::string created = "Created install directory: {home}/Games/Vireon";
// {dir} expands to the configuration folder, so this matches the path that was printed.
const std::string attempting = "Attempting to load state from: \"{dir}/download_state.json\"";
const std::string flag_reset = "Reset verification cancelled flag for directory change";
const std::string changed = "Changed install directory to: {home}/Games/Vireon and reset download state";
// Text of the operating system's "no such file" error (errno 2) for an absent state file.
const std::string no_file = "Failed to read state file: No such file or directory (os error 2)";
const std::string no_file_crumb =
    "Failed to read download state file: No such file or directory (os error 2). File may not exist or be "
    "inaccessible.";

}  // namespace

TEST(ChangeInstallDirectory, TableOfStartingStates) {
  // One starting state and everything the call is expected to leave behind.
  struct Case {
    const char* name;
    std::function<void(const TempConfigHome&)> arrange;
    std::string path;
    // True runs the call with neither XDG_CONFIG_HOME nor HOME set.
    bool unresolvable;
    std::string error;  // empty: succeeds
    // nullopt expects no readable state file after the call.
    std::optional<std::string> state_after;
    std::vector<std::string> out;
    std::vector<std::string> breadcrumbs;
    std::vector<std::string> captures;
    // Each call starts with the flag set, so false here means the call cleared it.
    bool flag_after;
  };
  const auto nothing = [](const TempConfigHome&) {};
  // Returns an arranger that writes the given text as the stored state file.
  const auto state = [](std::string content) {
    return [content](const TempConfigHome& home) { home.write("download_state.json", content); };
  };
  const std::string empty_type_state = R"({"install_path":"/old","complete":true,"server_type":""})";
  // A regular file named "blocker" stands where a directory is needed, so creating blocker/sub
  // fails with errno 20.
  const std::string install_blocked =
      "Failed to create install directory '{home}/blocker/sub': Not a directory (os error 20). Check permissions "
      "and ensure the path is accessible.";
  const std::string config_blocked =
      "Failed to create config directory '{dir}': Not a directory (os error 20). Check permissions.";
  // The outputs show the install directory is created before the configuration folder is resolved.
  // A configuration failure therefore still prints "Created", while an install failure prints
  // nothing and leaves the flag set. The last case shows the flag is cleared before the state is
  // written, so a failed write still clears it.
  const Case cases[] = {
      {"stored test record with ten files", state(ten_file_checkpoint()), new_path, false, "", full_form("test"),
       {created, attempting, "State file content: " + ten_file_checkpoint(),
        R"(Successfully loaded state: DownloadState { install_path: "/old", completed_files: ["f0.tre", "f1.tre", )"
        R"("f2.tre", "f3.tre", "f4.tre", "f5.tre", "f6.tre", "f7.tre", "f8.tre", "f9.tre"], manifest: Manifest { )"
        R"(files: [], base_url: "", last_updated: "" }, complete: false, server_type: "test" })",
        flag_reset, changed},
       {}, {}, false},
      {"no record", nothing, new_path, false, "", full_form("live"),
       {created, attempting, no_file, flag_reset, changed}, {no_file_crumb}, {}, false},
      {"unparsable record", state("{"), new_path, false, "", full_form("live"),
       {created, attempting, "State file content: {",
        "Failed to parse state file: EOF while parsing an object at line 1 column 1", flag_reset, changed},
       {"Failed to parse download state file: EOF while parsing an object at line 1 column 1. File may be "
        "corrupted."},
       {}, false},
      {"stored record with empty server type", state(empty_type_state), new_path, false, "", full_form(""),
       {created, attempting, "State file content: " + empty_type_state,
        R"(Successfully loaded state: DownloadState { install_path: "/old", completed_files: [], manifest: )"
        R"(Manifest { files: [], base_url: "", last_updated: "" }, complete: true, server_type: "" })",
        flag_reset, changed},
       {}, {}, false},
      {"install directory already there",
       [](const TempConfigHome& home) { std::filesystem::create_directories(home.home() / "Games/Vireon/old"); },
       new_path, false, "", full_form("live"),
       {created, attempting, no_file, flag_reset, changed}, {no_file_crumb}, {}, false},
      {"install directory not creatable",
       [](const TempConfigHome& home) { std::ofstream(home.home() / "blocker") << "file"; },
       "{home}/blocker/sub", false, install_blocked, std::nullopt, {}, {}, {install_blocked}, true},
      {"configuration folder not creatable",
       [](const TempConfigHome& home) {
         // A plain file is put at the configuration folder's path, after its parent is made, so
         // creating the folder fails with errno 20.
         std::filesystem::create_directories(home.config_dir().parent_path());
         std::ofstream(home.config_dir()) << "file";
       },
       new_path, false, config_blocked, std::nullopt, {created}, {}, {config_blocked}, true},
      {"unresolvable folder", nothing, new_path, true, "Could not determine config directory", std::nullopt,
       {created}, {}, {}, true},
      {"directory in the state file's place",
       [](const TempConfigHome& home) { home.write("download_state.json/inside", "x"); }, new_path, false,
       "Is a directory (os error 21)", std::nullopt,
       {created, attempting, "Failed to read state file: Is a directory (os error 21)", flag_reset,
        "Failed to open state file for writing: Is a directory (os error 21)"},
       {"Failed to read download state file: Is a directory (os error 21). File may not exist or be "
        "inaccessible."},
       {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    c.arrange(home);
    // Kept in an optional so that both variables are unset only for the unresolvable case, and
    // restored when the iteration ends.
    std::optional<NoConfigDir> no_config_dir;
    if (c.unresolvable) no_config_dir.emplace();
    // Set before the call so that flag_after can show whether the call cleared it.
    verification_cancelled.store(true);
    ConsoleCapture console;
    CrashRecorder recorder;
    SleepRecorder sleeps;

    auto result = change_install_directory(home.expand(c.path));

    // A success is compared as the empty string, which matches the table's empty error.
    EXPECT_EQ(result ? "" : result.error(), home.expand(c.error));
    std::optional<std::string> state_after;
    if (c.state_after) state_after = home.expand(*c.state_after);
    // Compares the whole file, so both formatting and content must match full_form exactly.
    EXPECT_EQ(file_bytes(home.file("download_state.json")), state_after);
    if (result) {
      EXPECT_TRUE(std::filesystem::is_directory(home.expand(c.path)));
    }
    EXPECT_EQ(console.out(), home.expand_all(c.out));
    EXPECT_EQ(breadcrumb_texts(recorder), home.expand_all(c.breadcrumbs));
    EXPECT_EQ(capture_texts(recorder), home.expand_all(c.captures));
    EXPECT_EQ(verification_cancelled.load(), c.flag_after);
    using std::chrono::milliseconds;
    // A successful change records exactly one 100 ms sleep; a failed one records none.
    EXPECT_EQ(sleeps.sleeps(), result ? std::vector<milliseconds>{milliseconds(100)} : std::vector<milliseconds>{});
  }
  // The flag is global, so it is left cleared for later tests.
  verification_cancelled.store(false);
}
