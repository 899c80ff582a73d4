/*
 * Covers the command wrappers around the server configuration. debug_server_config loads the
 * configuration and answers it re-serialized; ensure_server_config and reset_server_config pass
 * initialization and restore through. Each test runs in a temporary configuration home with the
 * console and crash recorder capturing, and compares answers after expanding {dir}. The tables
 * show when loading leaves the file as written, when it replaces it with the defaults, and that
 * bytes outside UTF-8 fail with the file untouched.
 */
#include <gtest/gtest.h>

#include "config_home.hpp"
#include "file_bytes.hpp"
#include "game_files/model_json.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

// A valid configuration with an extra top-level key. The answer drops the key, but the file keeps
// it, since loading does not rewrite a file that parses.
const std::string edited = R"({"test":{"login_address":"10.0.0.1","login_port":1,"manifest_url":"t"},
 "development":{"login_address":"10.0.0.2","login_port":2,"manifest_url":"d"},
 "live":{"login_address":"10.0.0.3","login_port":65535,"manifest_url":"l"},
 "comment":"mine"})";

}  // namespace

TEST(DebugServerConfig, AnswersTheLoadedConfigurationWrittenAnew) {
  const std::string defaults = serialize_server_config(default_server_config());
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    bool ok;
    std::string answer;  // the text, or the error
    std::optional<std::string> file_after;
  };
  // A missing file and text that is not JSON both answer the defaults and leave the default bytes
  // on disk. A file that cannot be read as UTF-8 fails with its bytes unchanged.
  const Case cases[] = {
      {"no file", std::nullopt, true, defaults, defaults},
      {"not JSON", "garbage", true, defaults, defaults},
      {"extra key dropped", edited, true,
       serialize_server_config({{"10.0.0.1", 1, "t"}, {"10.0.0.2", 2, "d"}, {"10.0.0.3", 65535, "l"}}), edited},
      {"not UTF-8", "\xff", false,
       "Failed to load config: Failed to read config file '{dir}/server_config.json': "
       "stream did not contain valid UTF-8. Check permissions.",
       "\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    if (c.file) home.write("server_config.json", *c.file);
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = debug_server_config();

    ASSERT_EQ(result.ok(), c.ok);
    EXPECT_EQ(c.ok ? result.value() : result.error(), home.expand(c.answer));
    EXPECT_EQ(file_bytes(home.file("server_config.json")), c.file_after);
  }
  // The serialized defaults have no final line feed, so the answer and the file bytes compare
  // exactly.
  EXPECT_FALSE(defaults.ends_with('\n'));
}

TEST(EnsureAndResetServerConfig, PassTheOperationsThroughWithNothingOfTheirOwn) {
  TempConfigHome home;
  const std::string defaults = serialize_server_config(default_server_config());
  ConsoleCapture console;
  CrashRecorder recorder;

  // The first call creates the file; the second finds it and only reports it. The reset then
  // overwrites the edited file with the defaults.
  EXPECT_TRUE(ensure_server_config().ok());
  EXPECT_TRUE(ensure_server_config().ok());
  home.write("server_config.json", edited);
  EXPECT_TRUE(reset_server_config().ok());

  EXPECT_EQ(file_bytes(home.file("server_config.json")), defaults);
  const std::string path = "\"" + home.file("server_config.json").string() + "\"";
  EXPECT_EQ(console.out(), (std::vector<std::string>{"Creating default server config file at: " + path,
                                                     "Default config created successfully",
                                                     "Server config file already exists at: " + path,
                                                     "Resetting server config to defaults at: " + path,
                                                     "Server config reset to defaults successfully"}));
  EXPECT_TRUE(recorder.captures().empty());
  EXPECT_TRUE(recorder.breadcrumbs().empty());
}

TEST(EnsureAndResetServerConfig, ErrorsPassThroughUnchanged) {
  NoConfigDir no_config_dir;
  CrashRecorder recorder;
  // With no resolvable folder, each command returns the inner error text, and debug_server_config
  // adds its own load prefix. Each failure is captured once, three in all.
  EXPECT_EQ(ensure_server_config().error(), "Failed to get project directories for config initialization");
  EXPECT_EQ(reset_server_config().error(), "Failed to get project directories for config reset");
  EXPECT_EQ(debug_server_config().error(),
            "Failed to load config: Failed to get project directories for config initialization");
  EXPECT_EQ(recorder.captures().size(), 3u);
}
