/*
 * Tests two ways of fetching a manifest. fetch_manifest_checked returns a result whose error text
 * names the sanitised URL, and it logs progress under a caller name. fetch_manifest returns a
 * variant of Manifest or ManifestFetchError, where the error carries a kind. Each case routes a
 * LoopbackReply on a LoopbackHttpServer, fetches through one HttpClient, and checks the file
 * count, the error text, the console trace, the crash recorder and the User-Agent the server
 * recorded. select_server_info's mapping from a type name to a configuration entry is tested on
 * its own.
 */
#include "game_files/manifest_fetch.hpp"

#include <gtest/gtest.h>

#include "game_files/model_json.hpp"
#include "loopback_http_server.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

// Printed, followed by ": ", at the start of every console line written by fetch_manifest_checked.
constexpr const char* caller = "verify_files_for_specific_server";
// The 120-character lastUpdated makes the body longer than the 200-character preview, so the trace
// ends with "...".
const std::string two_files = R"({"files":[{"path":"a.pak","size":1,"hash":"00"},{"path":"b.pak","size":2,"hash":"11"}],)"
                              R"("baseUrl":"http://h/g","lastUpdated":")" +
                              std::string(120, 'x') + "\"}";

// Only the exact lowercase names "development" and "test" select their own entries; an empty name,
// another case, a trailing space or an unknown name all fall back to live. Comparing addresses
// checks that a reference into config is returned.
TEST(SelectServerInfoTest, OnlyExactDevelopmentAndTestLeaveTheLiveServer) {
  ServerConfig config;
  config.test.manifest_url = "test";
  config.development.manifest_url = "dev";
  config.live.manifest_url = "live";
  const std::pair<const char*, const ServerInfo*> cases[] = {
      {"development", &config.development}, {"test", &config.test}, {"live", &config.live}, {"", &config.live},
      {"Test", &config.live}, {"test ", &config.live}, {"DEVELOPMENT", &config.live}, {"staging", &config.live}};
  for (const auto& [type, server] : cases) EXPECT_EQ(&select_server_info(config, type), server) << type;
}

// One row of the status and content table: the reply to serve and either the expected file count
// or the expected error tail.
struct CheckedCase {
  const char* name;
  LoopbackReply reply;
  // Either the number of files, or the error after "... from {url}".
  std::optional<std::size_t> files;
  std::string error;
};

class FetchManifestCheckedTest : public ::testing::Test {
 protected:
  // The token in the query lets every error be checked against the redacted form built by
  // shown_url().
  std::string url() const { return server.url("/manifest.json?token=secret"); }
  std::string shown_url() const { return server.url("/manifest.json?token=[REDACTED]"); }
  LoopbackHttpServer server;
  HttpClient client;
};

TEST_F(FetchManifestCheckedTest, StatusContentTypeAndBodyDecideTheOutcome) {
  const std::string not_json = "{oops";
  // Any status from 200 to 299 is accepted, while 300, 404 and 599 fail as "HTTP code - phrase",
  // with "Unknown error" when the code has no phrase. The cases also show what counts as JSON. A
  // body whose first non-blank character is '{' is accepted under "Application/JSON". "[]" under
  // that same mixed-case type is rejected as non-JSON. The array form is accepted under lowercase
  // "application/json". A Content-Type holding a byte above 0x7E is shown as "unknown".
  const CheckedCase cases[] = {
      {"json", LoopbackReply::body(two_files, "application/json"), 2, ""},
      {"299", LoopbackReply::body("{}", "application/json", 299), 0, ""},
      {"404", LoopbackReply::body("{}", "application/json", 404), std::nullopt, ": HTTP 404 - Not Found"},
      {"300", LoopbackReply::body("{}", "application/json", 300), std::nullopt, ": HTTP 300 - Multiple Choices"},
      {"599", LoopbackReply::body("{}", "application/json", 599), std::nullopt, ": HTTP 599 - Unknown error"},
      {"json by first character", LoopbackReply::body(" \n{\"files\":[]}", "Application/JSON"), 0, ""},
      {"array without the json type", LoopbackReply::body("[]", "Application/JSON"), std::nullopt,
       ": Server returned non-JSON content (Content-Type: Application/JSON) instead of JSON. Response preview: []"},
      {"array form", LoopbackReply::body(R"([[["a.pak",1,"00"]],"http://h","today"])", "application/json"), 1, ""},
      {"html", LoopbackReply::body("  <html>hi</html>", "text/html"), std::nullopt,
       ": Server returned HTML (Content-Type: text/html) instead of JSON. Response preview:   <html>hi</html>"},
      {"empty without a type", LoopbackReply::body(""), std::nullopt,
       ": Server returned non-JSON content (Content-Type: unknown) instead of JSON. Response preview: "},
      {"type with a byte above 0x7E", LoopbackReply::body("abc", "text/pl\x80in"), std::nullopt,
       ": Server returned non-JSON content (Content-Type: unknown) instead of JSON. Response preview: abc"},
      {"invalid json", LoopbackReply::body(not_json, "application/json"), std::nullopt,
       ": Invalid JSON - " + parse_manifest(not_json).error() + ". Response was: {oops"},
  };
  for (const CheckedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // route replaces the reply for the same path, so one server answers every case in turn.
    server.route("/manifest.json", c.reply);
    // A fresh recorder for each case, so the empty checks below cover that case alone.
    CrashRecorder crashes;
    auto manifest = fetch_manifest_checked(client, url(), caller);
    if (c.files) {
      ASSERT_TRUE(manifest.ok()) << manifest.error();
      EXPECT_EQ(manifest.value().files.size(), *c.files);
    } else {
      ASSERT_FALSE(manifest.ok());
      // A failed status counts as a fetch error, and every failure caused by the body counts as a
      // parse error.
      const char* verb = c.error.starts_with(": HTTP") ? "Failed to fetch manifest from " : "Failed to parse manifest from ";
      EXPECT_EQ(manifest.error(), verb + shown_url() + c.error);
    }
    EXPECT_TRUE(crashes.captures().empty());
    EXPECT_TRUE(crashes.breadcrumbs().empty());
  }
}

TEST_F(FetchManifestCheckedTest, TracesTheResponseAndSendsTheLauncherUserAgent) {
  server.route("/manifest.json", LoopbackReply::body(two_files, "application/json"));
  ConsoleCapture console;
  ASSERT_TRUE(fetch_manifest_checked(client, url(), caller).ok());
  const std::string prefix = std::string(caller) + ": ";
  // Four lines: the status, the content type, the first 200 characters followed by "...", and the
  // file count.
  EXPECT_EQ(console.out(), (std::vector<std::string>{prefix + "HTTP response status: 200 OK",
                                                     prefix + "Response content-type: application/json",
                                                     prefix + "Response preview: " + two_files.substr(0, 200) + "...",
                                                     prefix + "Successfully parsed manifest with 2 files"}));
  // The checked fetch sends the launcher's User-Agent, while fetch_manifest, tested below, sends
  // none.
  EXPECT_EQ(server.requests().at(0).user_agent, "Pelrune-Launcher/1.0");
}

TEST_F(FetchManifestCheckedTest, AFailedStatusIsPrintedBeforeItEndsTheFetch) {
  server.route("/manifest.json", LoopbackReply::body("<html>gone</html>", "text/html", 404));
  ConsoleCapture console;
  EXPECT_FALSE(fetch_manifest_checked(client, url(), caller).ok());
  // The status line is printed before the status check ends the fetch, and nothing is printed
  // after it.
  EXPECT_EQ(console.out(), std::vector<std::string>{std::string(caller) + ": HTTP response status: 404 Not Found"});
}

TEST_F(FetchManifestCheckedTest, NoResponseIsANetworkErrorWithoutTheSecret) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/m.json?token=secret";
  ConsoleCapture console;
  auto manifest = fetch_manifest_checked(client, closed, caller);
  ASSERT_FALSE(manifest.ok());
  const std::string expected_start = "Failed to fetch manifest from http://127.0.0.1:" +
                                     closed.substr(17, closed.find('/', 17) - 17) +
                                     "/m.json?token=[REDACTED]: Network error - ";
  EXPECT_TRUE(manifest.error().starts_with(expected_start)) << manifest.error();
  EXPECT_GT(manifest.error().size(), expected_start.size());
  // A refused connection prints nothing at all, not even a status line.
  EXPECT_TRUE(console.out().empty());
}

// fetch_manifest decodes the body whatever the status: a 404 with "{}" gives an empty Manifest,
// and HTML fails as a decode error. Only a refused connection is a request error.
TEST(FetchManifestTest, DecodesTheBodyWhateverTheStatus) {
  LoopbackHttpServer server;
  server.route("/empty", LoopbackReply::body("{}", "application/json", 404));
  server.route("/html", LoopbackReply::body("<html></html>", "text/html", 404));
  server.route("/ok", LoopbackReply::body(two_files, "text/plain"));
  HttpClient client;
  ConsoleCapture console;

  auto empty = fetch_manifest(client, server.url("/empty?key=k"), "Live");
  ASSERT_TRUE(std::holds_alternative<Manifest>(empty));
  EXPECT_EQ(std::get<Manifest>(empty), Manifest{});
  // The first console line shows the sanitised URL and the server type exactly as given.
  EXPECT_EQ(console.out().at(0), "Fetching manifest from: " + server.url("/empty?key=[REDACTED]") + " (server type: Live)");

  auto ok = fetch_manifest(client, server.url("/ok"), "live");
  ASSERT_TRUE(std::holds_alternative<Manifest>(ok));
  EXPECT_EQ(std::get<Manifest>(ok).files.size(), 2u);

  auto html = fetch_manifest(client, server.url("/html"), "live");
  ASSERT_TRUE(std::holds_alternative<ManifestFetchError>(html));
  EXPECT_EQ(std::get<ManifestFetchError>(html).kind, ManifestFetchError::Kind::decode);

  auto closed = fetch_manifest(client, "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/m", "live");
  ASSERT_TRUE(std::holds_alternative<ManifestFetchError>(closed));
  EXPECT_EQ(std::get<ManifestFetchError>(closed).kind, ManifestFetchError::Kind::request);
  EXPECT_FALSE(std::get<ManifestFetchError>(closed).error.empty());

  // Every request reaching the server carries no User-Agent header.
  for (const LoopbackRequest& request : server.requests()) EXPECT_EQ(request.user_agent, std::nullopt);
}

// The real limit of the commands, against a server that never stops sending.
TEST_F(FetchManifestCheckedTest, AnEndlessBodyEndsAtTheLimitAsAReadError) {
  // One MiB of spaces repeated without end, so the only thing that ends the read is the size
  // limit. The checked fetch reports it as a read failure naming the redacted URL, and the plain
  // fetch reports it as a decode error with the bare message.
  server.route("/manifest.json", LoopbackReply::endless(std::string(1 << 20, ' ')));
  auto checked = fetch_manifest_checked(client, url(), caller);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), "Failed to read response from " + shown_url() + ": response body is larger than 256 MiB");

  auto plain = fetch_manifest(client, url(), "live");
  ASSERT_TRUE(std::holds_alternative<ManifestFetchError>(plain));
  EXPECT_EQ(std::get<ManifestFetchError>(plain).kind, ManifestFetchError::Kind::decode);
  EXPECT_EQ(std::get<ManifestFetchError>(plain).error, "response body is larger than 256 MiB");
}

}  // namespace
