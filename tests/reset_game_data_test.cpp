/*
 * Checks reset_game_data against a table of starting folders. Each case writes files into a
 * temporary configuration home, can make the configuration folder unresolvable, and then runs the
 * reset while the console and crash recorder capture its output. Expected texts hold a {dir}
 * placeholder, which the home expands to its real path before comparing. Every case also writes a
 * .bak file beside the configuration that must survive. The shared verification_cancelled flag is
 * set before each run and must still be set afterwards, showing that the reset touches neither.
 */
#include <gtest/gtest.h>

#include "config_home.hpp"
#include "file_bytes.hpp"
#include "game_files/verification_flag.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "recorded_texts.hpp"

TEST(ResetGameData, RemovesBothFilesAndStopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name in the folder, content
    bool unresolvable;
    std::string error;  // empty: succeeds
    // Whether each file must still exist after the run.
    bool state_left, config_left;
    std::vector<std::string> out;
    std::vector<std::string> captures;
  };
  const std::string removed_state = "Removed download state file: \"{dir}/download_state.json\"";
  const std::string removed_config = "Removed server config file: \"{dir}/server_config.json\"";
  const std::string done = "Game data reset completed successfully";
  const std::string state_blocked =
      "Failed to remove download state file '{dir}/download_state.json': Is a directory (os error 21). "
      "Check permissions.";
  const std::string config_blocked =
      "Failed to remove server config file '{dir}/server_config.json': Is a directory (os error 21). "
      "Check permissions.";
  // A name such as download_state.json/inside turns that file name into a non-empty directory, so
  // removing it fails. The state file is removed first, so a blocked state file stops the reset
  // before the configuration is touched. A blocked configuration fails only after the state file
  // is already gone. The unresolvable case fails without a capture and never writes a
  // configuration.
  const Case cases[] = {
      {"neither file", {}, false, "", false, false, {done}, {}},
      {"both files",
       {{"download_state.json", "{}"}, {"server_config.json", "{}"}},
       false, "", false, false,
       {removed_state, removed_config, done}, {}},
      {"only the configuration", {{"server_config.json", ""}}, false, "", false, false, {removed_config, done}, {}},
      {"state file is a directory",
       {{"download_state.json/inside", "x"}, {"server_config.json", "{}"}},
       false, state_blocked, true, true,
       {}, {state_blocked}},
      {"configuration is a directory",
       {{"download_state.json", "{}"}, {"server_config.json/inside", "x"}},
       false, config_blocked, false, true,
       {removed_state}, {config_blocked}},
      {"unresolvable folder",
       {{"download_state.json", "{}"}},
       true, "Could not determine config directory", true, false,
       {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    for (const auto& [name, content] : c.files) home.write(name, content);
    home.write("server_config.json.bak", "kept");
    std::optional<NoConfigDir> no_config_dir;
    // While alive, NoConfigDir makes the folder unresolvable; the optional keeps it alive for this
    // iteration only in the case that asks for it.
    if (c.unresolvable) no_config_dir.emplace();
    verification_cancelled.store(true);
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = reset_game_data();

    // A success compares as the empty string, which matches the empty error of the succeeding
    // cases.
    EXPECT_EQ(result ? "" : result.error(), home.expand(c.error));
    EXPECT_EQ(std::filesystem::exists(home.file("download_state.json")), c.state_left);
    EXPECT_EQ(std::filesystem::exists(home.file("server_config.json")), c.config_left);
    EXPECT_EQ(file_bytes(home.file("server_config.json.bak")), "kept");
    EXPECT_EQ(console.out(), home.expand_all(c.out));
    EXPECT_EQ(capture_texts(recorder), home.expand_all(c.captures));
    EXPECT_TRUE(recorder.breadcrumbs().empty());
    EXPECT_TRUE(verification_cancelled.load()) << "the flag is not reset's business";
  }
  // Clears the process-wide flag so that later tests start with it unset.
  verification_cancelled.store(false);
}
