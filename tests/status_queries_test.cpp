/*
 * Tests fetch_server_status_from and fetch_launcher_manifest_from against two loopback HTTP
 * servers, one answering as the live endpoint and one as the development endpoint. Each test
 * installs a ConsoleCapture and a CrashRecorder before calling. It then checks the returned body
 * or error together with the console lines, "network" breadcrumbs and error captures the call left
 * behind. Tests that re-route "/" replace the fixture's default answer before the call. The
 * request count on each server shows which endpoint a given server type chose.
 */
#include "main/status_queries.hpp"

#include <gtest/gtest.h>

#include "loopback_http_server.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

using Breadcrumbs = std::vector<RecordedBreadcrumb>;
using Captures = std::vector<RecordedCapture>;

// Builds an expected breadcrumb in the "network" category, the only category these queries are
// expected to use.
RecordedBreadcrumb network(std::string message) { return {"network", std::move(message)}; }

// The two servers answer with different JSON, so the returned body alone shows which endpoint was
// asked.
class StatusQueries : public testing::Test {
 protected:
  StatusQueries() {
    live.route("/", LoopbackReply::body("{\"online\":true}", "application/json"));
    development.route("/", LoopbackReply::body("{\"online\":false}", "application/json"));
  }
  // Live comes first and development second; the redaction test builds the same pair by hand with
  // a query added to the live URL.
  StatusEndpoints endpoints() const { return {live.url("/"), development.url("/")}; }

  LoopbackHttpServer live;
  LoopbackHttpServer development;
};

// server_type is the argument passed, with nullopt meaning none was given. shown_type is the name
// expected in the console line and the breadcrumbs. development says whether the development
// server should answer.
struct ServerTypeCase {
  std::optional<std::string> server_type;
  std::string shown_type;
  bool development;
};

// The tests expect a connection to this loopback port to fail, which makes the fetch itself fail.
std::string closed_url() { return "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/"; }

}  // namespace

TEST_F(StatusQueries, ServerTypeChoosesTheEndpointByExactName) {
  // Only the exact lowercase names "test" and "development" pick the development endpoint. A
  // missing type is shown as "live". Empty, differently cased and unknown names go to live but are
  // printed as given; for example, "DEVELOPMENT" reaches the live server and is shown as
  // "DEVELOPMENT".
  const ServerTypeCase cases[] = {
      {std::nullopt, "live", false}, {"live", "live", false},        {"", "", false},
      {"Test", "Test", false},       {"DEVELOPMENT", "DEVELOPMENT", false}, {"xyz", "xyz", false},
      {"test", "test", true},        {"development", "development", true},
  };
  // The servers live for the whole test, so their request logs grow across cases. Each case bumps
  // exactly one counter; after the first three cases, live has 3 requests and development has 0.
  std::size_t live_calls = 0, development_calls = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.shown_type);
    // A new recorder and console capture for each case means each one sees only the lines and
    // breadcrumbs of its own call.
    CrashRecorder recorder;
    ConsoleCapture console;
    const std::string url = test.development ? development.url("/") : live.url("/");

    auto status = fetch_server_status_from(endpoints(), test.server_type);

    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(status.value(), test.development ? "{\"online\":false}" : "{\"online\":true}");
    // Exactly one console line is expected, naming the URL that was used and the type as shown.
    EXPECT_EQ(console.out(), std::vector<std::string>({"Fetching server status from: " + url +
                                                       " (server type: " + test.shown_type + ")"}));
    EXPECT_EQ(recorder.breadcrumbs(), Breadcrumbs({network("Fetching server status for " + test.shown_type),
                                                   network("Successfully fetched server status for " + test.shown_type)}));
    EXPECT_TRUE(recorder.captures().empty());
    (test.development ? development_calls : live_calls)++;
    EXPECT_EQ(live.requests().size(), live_calls);
    EXPECT_EQ(development.requests().size(), development_calls);
  }
}

// The body is returned as the answer whatever the HTTP status: a 500 HTML page and an empty 404
// both succeed.
TEST_F(StatusQueries, BodyIsTheAnswerWhateverTheStatus) {
  ConsoleCapture console;
  CrashRecorder recorder;
  live.route("/", LoopbackReply::body("<h1>down for maintenance</h1>", "text/html", 500));
  auto status = fetch_server_status_from(endpoints(), "live");
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), "<h1>down for maintenance</h1>");

  live.route("/", LoopbackReply::body("", std::nullopt, 404));
  status = fetch_server_status_from(endpoints(), "live");
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), "");

  // A body with a declared ISO-8859-1 charset comes back re-encoded as UTF-8, so its one non-ASCII
  // byte becomes two.
  live.route("/", LoopbackReply::body("{\"motd\":\"caf\xE9\"}", "application/json; charset=ISO-8859-1"));
  status = fetch_server_status_from(endpoints(), "live");
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value(), "{\"motd\":\"caf\xC3\xA9\"}");

  // None of the requests made above carried a User-Agent header.
  for (const auto& request : live.requests()) EXPECT_EQ(request.user_agent, std::nullopt);
  EXPECT_TRUE(recorder.captures().empty());
}

// The query value on the live URL must not appear in the single printed line.
TEST_F(StatusQueries, PrintedEndpointHasItsSecretsRedacted) {
  ConsoleCapture console;
  CrashRecorder recorder;
  auto status = fetch_server_status_from({live.url("/?token=s3cret"), development.url("/")}, std::nullopt);
  ASSERT_TRUE(status.ok());
  ASSERT_EQ(console.out().size(), 1u);
  EXPECT_EQ(console.out()[0].find("s3cret"), std::string::npos) << console.out()[0];
}

// A connection failure yields the fetch prefix followed by a non-empty detail. It is captured once
// at error level with the same text as the returned error, and leaves only the starting
// breadcrumb.
TEST_F(StatusQueries, UnreachableHostIsCapturedOnceWithTheAnswerText) {
  ConsoleCapture console;
  CrashRecorder recorder;
  auto status = fetch_server_status_from({closed_url(), development.url("/")}, "live");
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().starts_with("Failed to fetch server status: ")) << status.error();
  EXPECT_GT(status.error().size(), std::string_view("Failed to fetch server status: ").size());
  EXPECT_EQ(recorder.captures(), Captures({{status.error(), CrashLevel::error}}));
  EXPECT_EQ(recorder.breadcrumbs(), Breadcrumbs({network("Fetching server status for live")}));
}

// A reply framed as cut_short fails while reading the body, so the error carries the read prefix
// rather than the fetch prefix.
TEST_F(StatusQueries, BodyCutShortIsAReadFailure) {
  ConsoleCapture console;
  CrashRecorder recorder;
  auto reply = LoopbackReply::body("{\"online\":tr", "application/json");
  reply.framing = LoopbackReply::Framing::cut_short;
  live.route("/", reply);
  auto status = fetch_server_status_from(endpoints(), std::nullopt);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().starts_with("Failed to read server status: ")) << status.error();
  EXPECT_EQ(recorder.captures(), Captures({{status.error(), CrashLevel::error}}));
}

// The manifest body is returned even with a 404 status. Nothing is printed, and only the two
// network breadcrumbs are left.
TEST_F(StatusQueries, LauncherManifestIsFetchedSilently) {
  ConsoleCapture console;
  CrashRecorder recorder;
  live.route("/launcher/", LoopbackReply::body("{\"version\":\"0.2.0\"}", "application/json", 404));
  auto manifest = fetch_launcher_manifest_from(live.url("/launcher/"));
  ASSERT_TRUE(manifest.ok());
  EXPECT_EQ(manifest.value(), "{\"version\":\"0.2.0\"}");
  EXPECT_EQ(live.requests().at(0).user_agent, std::nullopt);
  EXPECT_TRUE(console.lines().empty());
  EXPECT_EQ(recorder.breadcrumbs(),
            Breadcrumbs({network("Fetching launcher manifest"), network("Successfully fetched launcher manifest")}));
  EXPECT_TRUE(recorder.captures().empty());
}

// Both failure kinds are captured, in call order. Each call adds only its starting breadcrumb, and
// neither prints anything.
TEST_F(StatusQueries, LauncherManifestFailuresAreCaptured) {
  ConsoleCapture console;
  CrashRecorder recorder;
  auto manifest = fetch_launcher_manifest_from(closed_url());
  ASSERT_FALSE(manifest.ok());
  EXPECT_TRUE(manifest.error().starts_with("Failed to fetch manifest: ")) << manifest.error();

  auto reply = LoopbackReply::body("{\"version\"", "application/json");
  reply.framing = LoopbackReply::Framing::cut_short;
  live.route("/launcher/", reply);
  auto cut = fetch_launcher_manifest_from(live.url("/launcher/"));
  ASSERT_FALSE(cut.ok());
  EXPECT_TRUE(cut.error().starts_with("Failed to read manifest: ")) << cut.error();

  EXPECT_EQ(recorder.captures(), Captures({{manifest.error(), CrashLevel::error}, {cut.error(), CrashLevel::error}}));
  EXPECT_EQ(recorder.breadcrumbs(), Breadcrumbs({network("Fetching launcher manifest"), network("Fetching launcher manifest")}));
  EXPECT_TRUE(console.lines().empty());
}
