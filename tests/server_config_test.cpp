/*
 * Tests the server configuration file operations: the defaults and their serialization, loading,
 * initialization and restore. Each case runs in a fresh temporary configuration home and is built
 * from an Arrange callback that prepares the folder. The operation then runs with the console and
 * crash recorder capturing. expect_observed compares the file, its .bak copy, console lines,
 * breadcrumbs and captures, with {dir} expanded. Loading creates the defaults for a missing or
 * empty file and replaces an unparsable file after copying its bytes to .bak. On read or folder
 * errors it fails without writing.
 */
#include "game_files/server_config.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "build_settings.hpp"
#include "config_home.hpp"
#include "file_bytes.hpp"
#include "game_files/model_json.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "recorded_texts.hpp"

namespace {

// The exact default file: JSON indented by two spaces with the configured hosts put in place of
// the TEST and LIVE markers, and no final line feed. Development uses the loopback address but
// shares the test server's manifest URL.
std::string default_bytes() {
  return replace_all(replace_all(R"({
  "test": {
    "login_address": "TEST",
    "login_port": 44453,
    "manifest_url": "http://TEST:8080/manifest.json"
  },
  "development": {
    "login_address": "127.0.0.1",
    "login_port": 44453,
    "manifest_url": "http://TEST:8080/manifest.json"
  },
  "live": {
    "login_address": "LIVE",
    "login_port": 44453,
    "manifest_url": "http://LIVE:8080/manifest.json"
  }
})",
                                 "TEST", build_settings::test_server_host),
                     "LIVE", build_settings::live_server_host);
}

const std::string edited_with_extra_key = R"({"test":{"login_address":"10.0.0.1","login_port":1,"manifest_url":"t"},
 "development":{"login_address":"10.0.0.2","login_port":2,"manifest_url":"d"},
 "live":{"login_address":"10.0.0.3","login_port":65535,"manifest_url":"l"},
 "comment":"mine"})";
// The value that loading edited_with_extra_key must answer: the same three servers, without the
// extra key.
const ServerConfig edited_config{{"10.0.0.1", 1, "t"}, {"10.0.0.2", 2, "d"}, {"10.0.0.3", 65535, "l"}};

using Arrange = std::function<void(const TempConfigHome&)>;
const Arrange nothing = [](const TempConfigHome&) {};
Arrange file_holding(std::string content) {
  return [content](const TempConfigHome& home) { home.write("server_config.json", content); };
}
// A file where the configuration folder belongs.
const Arrange config_dir_blocked = [](const TempConfigHome& home) {
  // Only the parent is created, so a plain file can take the configuration folder's own path;
  // creating that folder later fails with a not-a-directory error.
  std::filesystem::create_directories(home.config_dir().parent_path());
  std::ofstream(home.config_dir()) << "not a folder";
};
// A non-empty directory where server_config.json belongs.
const Arrange config_file_is_directory = [](const TempConfigHome& home) {
  // The child file makes server_config.json a non-empty directory, so reading it or writing over
  // it fails.
  home.write("server_config.json/inside", "x");
};

const std::string created = "Creating default server config file at: \"{dir}/server_config.json\"";
const std::string created_ok = "Default config created successfully";
const std::string exists = "Server config file already exists at: \"{dir}/server_config.json\"";
const std::string loading = "Loading server config from: \"{dir}/server_config.json\"";
const std::string content_hidden = "Config content: [sanitized for production]";
const std::string loaded = "Successfully loaded server config";

// Everything a case expects afterwards; nullopt for file or backup means that name must not hold
// readable bytes.
struct Observation {
  std::optional<std::string> file;
  std::optional<std::string> backup;
  std::vector<std::string> out;
  std::vector<std::string> breadcrumbs;
  std::vector<std::string> captures;
};

// Also requires stderr to stay empty in every case; breadcrumb_texts and capture_texts add their
// own category and level checks.
void expect_observed(const TempConfigHome& home, const Observation& expected, const ConsoleCapture& console,
                     const CrashRecorder& recorder) {
  EXPECT_EQ(file_bytes(home.file("server_config.json")), expected.file);
  EXPECT_EQ(file_bytes(home.file("server_config.json.bak")), expected.backup);
  EXPECT_EQ(console.out(), home.expand_all(expected.out));
  EXPECT_TRUE(console.err().empty());
  EXPECT_EQ(breadcrumb_texts(recorder), home.expand_all(expected.breadcrumbs));
  EXPECT_EQ(capture_texts(recorder), home.expand_all(expected.captures));
}

}  // namespace

TEST(DefaultServerConfig, WritesTheBuiltInServersIndentedWithoutFinalLineFeed) {
  const ServerConfig defaults = default_server_config();
  EXPECT_EQ(defaults.development.login_address, "127.0.0.1");
  EXPECT_EQ(defaults.development.manifest_url, defaults.test.manifest_url);
  // Compared byte for byte, so indentation, key order and the missing final line feed all matter.
  EXPECT_EQ(serialize_server_config(defaults), default_bytes());
}

TEST(LoadServerConfig, TableOfStartingStates) {
  struct Case {
    const char* name;
    Arrange arrange;
    std::optional<ServerConfig> config;  // nullopt: fails with error
    std::string error;
    Observation after;
  };
  const ServerConfig defaults = default_server_config();
  // {e} is replaced by the parser's message for each case.
  const std::string parse_failure_crumb =
      "Failed to parse config file '{dir}/server_config.json': {e}. Creating new default config.";
  // The outcome when a file exists but does not parse: the defaults are written over it and the
  // old bytes go to server_config.json.bak. The failure is left as a breadcrumb rather than a
  // capture, and the load still succeeds with the defaults.
  auto parse_failed = [&](const std::string& message, const std::string& old_bytes) {
    return Observation{default_bytes(),
                       old_bytes,
                       {exists, loading, content_hidden, "Failed to parse config file: " + message,
                        "Creating new default config"},
                       {replace_all(parse_failure_crumb, "{e}", message)},
                       {}};
  };
  // JSON whose bytes are not valid UTF-8, so reading refuses it before any parsing.
  const std::string latin1 = "{\"comment\":\"caf\xe9\"}";
  const std::string not_utf8 =
      "Failed to read config file '{dir}/server_config.json': stream did not contain valid UTF-8. Check permissions.";
  const std::string is_directory =
      "Failed to read config file '{dir}/server_config.json': Is a directory (os error 21). Check permissions.";
  const std::string dir_blocked =
      "Failed to create config directory '{dir}': Not a directory (os error 20). Check permissions.";
  const std::string missing_live = R"({"test":{"login_address":"a","login_port":1,"manifest_url":"t"},
"development":{"login_address":"b","login_port":2,"manifest_url":"d"}})";
  // The port is written with a decimal point and is refused even though its value is in range.
  // This is the first error reported, ahead of the missing servers.
  const std::string float_port =
      R"({"test":{"login_address":"a","login_port":44453.0,"manifest_url":"t"}})";

  const Case cases[] = {
      {"no folder", nothing, defaults, "",
       {default_bytes(), std::nullopt, {created, created_ok, loading, content_hidden, loaded}, {}, {}}},
      {"empty file", file_holding(""), defaults, "",
       {default_bytes(), std::nullopt, {created, created_ok, loading, content_hidden, loaded}, {}, {}}},
      {"edited file with an extra key", file_holding(edited_with_extra_key), edited_config, "",
       {edited_with_extra_key, std::nullopt, {exists, loading, content_hidden, loaded}, {}, {}}},
      {"single space", file_holding(" "), defaults, "",
       parse_failed("EOF while parsing a value at line 1 column 1", " ")},
      {"no live server", file_holding(missing_live), defaults, "",
       parse_failed("missing field `live` at line 2 column 70", missing_live)},
      {"port written as a float", file_holding(float_port), defaults, "",
       parse_failed("invalid type: floating point `44453.0`, expected u16 at line 1 column 49", float_port)},
      {"unparsable file whose copy cannot be kept",
       [](const TempConfigHome& home) {
         // Parses as an unfinished object.
         home.write("server_config.json", "{");
         // The .bak name is taken by a non-empty directory, so the copy cannot be made. The
         // original "{" then stays untouched while the same lines and breadcrumb appear and the
         // defaults are still answered.
         home.write("server_config.json.bak/inside", "x");
       },
       defaults, "",
       {"{", std::nullopt, parse_failed("EOF while parsing an object at line 1 column 1", "{").out,
        parse_failed("EOF while parsing an object at line 1 column 1", "{").breadcrumbs, {}}},
      {"bytes that are not UTF-8", file_holding(latin1), std::nullopt, not_utf8,
       {latin1, std::nullopt, {exists}, {}, {not_utf8}}},
      {"directory in the file's place", config_file_is_directory, std::nullopt, is_directory,
       {std::nullopt, std::nullopt, {exists}, {}, {is_directory}}},
      {"file in the folder's place", config_dir_blocked, std::nullopt, dir_blocked,
       {std::nullopt, std::nullopt, {}, {}, {dir_blocked}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    c.arrange(home);
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = load_server_config();

    // Prints the error so that an unexpected failure shows its text.
    ASSERT_EQ(result.ok(), c.config.has_value()) << (result ? "" : result.error());
    if (result)
      EXPECT_EQ(result.value(), *c.config);
    else
      EXPECT_EQ(result.error(), home.expand(c.error));
    expect_observed(home, c.after, console, recorder);
  }
}

// Only an absent or empty file is written. Any other content, even text that is not JSON, is left
// as found, because initialization does not parse the file.
TEST(InitServerConfig, WritesDefaultsOnlyWhenTheFileIsMissingOrEmpty) {
  struct Case {
    const char* name;
    Arrange arrange;
    std::string error;  // empty: succeeds
    Observation after;
  };
  const std::string dir_blocked =
      "Failed to create config directory '{dir}': Not a directory (os error 20). Check permissions.";
  const Case cases[] = {
      {"no folder", nothing, "", {default_bytes(), std::nullopt, {created, created_ok}, {}, {}}},
      {"empty file", file_holding(""), "", {default_bytes(), std::nullopt, {created, created_ok}, {}, {}}},
      {"content not checked", file_holding("not json"), "", {"not json", std::nullopt, {exists}, {}, {}}},
      {"file in the folder's place", config_dir_blocked, dir_blocked,
       {std::nullopt, std::nullopt, {}, {}, {dir_blocked}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    c.arrange(home);
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = init_server_config();

    EXPECT_EQ(result ? "" : result.error(), home.expand(c.error));
    expect_observed(home, c.after, console, recorder);
  }
}

TEST(RestoreDefaultServerConfig, OverwritesWhateverTheFileHeld) {
  struct Case {
    const char* name;
    Arrange arrange;
    std::string error;  // empty: succeeds
    Observation after;
  };
  const std::string resetting = "Resetting server config to defaults at: \"{dir}/server_config.json\"";
  const std::string reset_ok = "Server config reset to defaults successfully";
  // Restore has its own error prefixes, distinct from those of load and init.
  const std::string dir_blocked =
      "Failed to create directory for config reset '{dir}': Not a directory (os error 20). Check permissions.";
  const std::string write_failed = "Failed to write reset config file '{dir}/server_config.json': "
                                   "Is a directory (os error 21). Check permissions and disk space.";
  // Restore writes without reading, so an edited file becomes the defaults with no backup. The
  // "Resetting" line is printed before either failure.
  const Case cases[] = {
      {"no folder", nothing, "", {default_bytes(), std::nullopt, {resetting, reset_ok}, {}, {}}},
      {"edited file", file_holding(edited_with_extra_key), "",
       {default_bytes(), std::nullopt, {resetting, reset_ok}, {}, {}}},
      {"file in the folder's place", config_dir_blocked, dir_blocked,
       {std::nullopt, std::nullopt, {resetting}, {}, {dir_blocked}}},
      {"directory in the file's place", config_file_is_directory, write_failed,
       {std::nullopt, std::nullopt, {resetting}, {}, {write_failed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempConfigHome home;
    c.arrange(home);
    ConsoleCapture console;
    CrashRecorder recorder;

    auto result = restore_default_server_config();

    EXPECT_EQ(result ? "" : result.error(), home.expand(c.error));
    expect_observed(home, c.after, console, recorder);
  }
}

// NoConfigDir keeps the folder unresolvable for the whole test.
TEST(ServerConfigOperations, UnresolvableFolderIsCapturedAndFails) {
  NoConfigDir no_config_dir;
  struct Case {
    std::function<std::string()> run;
    std::string error;
  };
  // Turns a success into the empty string so every case compares as text.
  auto error_of = [](auto result) { return result ? std::string() : result.error(); };
  // Load shares init's message, restore has its own; each failure is captured exactly once and
  // nothing reaches stdout.
  const Case cases[] = {
      {[&] { return error_of(init_server_config()); }, "Failed to get project directories for config initialization"},
      {[&] { return error_of(load_server_config()); }, "Failed to get project directories for config initialization"},
      {[&] { return error_of(restore_default_server_config()); }, "Failed to get project directories for config reset"},
  };
  for (const auto& c : cases) {
    ConsoleCapture console;
    CrashRecorder recorder;
    EXPECT_EQ(c.run(), c.error);
    EXPECT_EQ(capture_texts(recorder), std::vector<std::string>{c.error});
    EXPECT_TRUE(console.out().empty());
  }
}
