/*
 * Tests manifest_access_report and debug_manifest_access, which fetch a manifest URL and build a
 * multi-line text report: a fixed head with server type, URL, status and headers, followed by one
 * section chosen from the status, the body and the parse result. Most tests start a
 * ScriptedHttpServer that replays one raw HTTP response and compare the report exactly or by its
 * prefix. Network failures come from a closed loopback port or a silent server. The helpers
 * response, json_response and report_head build the raw replies and the expected heads, so each
 * case table lists only what differs. The debug_manifest_access tests add a temporary config home,
 * a console capture and a crash recorder to check which URL is used and what is logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_home.hpp"
#include "game_files/manifest_diagnostics.hpp"
#include "game_files/model_json.hpp"
#include "game_files/server_config.hpp"
#include "loopback_http_server.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "scripted_http_server.hpp"
#include "utils/log_safe_text.hpp"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The fixed start of every network-failure error. Tests check only that an error begins with this
// text and that more follows, because the technical details depend on the underlying connection
// error.
constexpr const char* network_error_head =
    "NETWORK_ERROR: Cannot connect to manifest server. This could be due to:\n"
    "\u2022 Your internet connection\n"
    "\u2022 Firewall blocking the connection\n"
    "\u2022 Antivirus interfering with network requests\n"
    "\u2022 ISP/Corporate network blocking the server\n"
    "\u2022 The server being temporarily down\n"
    "\n"
    "Technical details: ";

// A 64-character string used as the hash of every file entry in three_files.
const std::string hash(64, 'a');
// Three file entries plus a baseUrl whose query holds a token, so the success section must report
// 3 files and show the token's value replaced by [REDACTED].
const std::string three_files = R"({"files":[{"path":"a","size":1,"hash":")" + hash + R"("},{"path":"b","size":2,"hash":")" +
                                hash + R"("},{"path":"c","size":3,"hash":")" + hash +
                                R"("}],"baseUrl":"http://files.invalid/game/?token=s3cret","lastUpdated":""})";

// Builds a complete raw reply: the status line, the caller's headers (each already ending in
// CRLF), a Content-Length computed from the body, and Connection: close. A body of "{}" gets
// Content-Length: 2, so the client reads exactly the body and no more.
std::string response(const std::string& status_line, const std::string& headers, const std::string& body) {
  return "HTTP/1.1 " + status_line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// A 200 JSON reply that carries Server: nginx, which matches report_head's default server value.
std::string json_response(const std::string& body) {
  return response("200 OK", "Content-Type: application/json\r\nServer: nginx\r\n", body);
}

// The head of every report, for the case table below.
std::string report_head(const std::string& url, const std::string& status, const std::string& content_type,
                        std::size_t length, const std::string& server = "nginx") {
  // Content-Length and Response Length both take the same number, because every reply built by
  // response() announces exactly the size of its body.
  return "MANIFEST ACCESS DIAGNOSTIC REPORT\n"
         "=================================\n"
         "\n"
         "Server Type: live\n"
         "Manifest URL: " + url + "\n"
         "HTTP Status: " + status + "\n"
         "Content-Type: " + content_type + "\n"
         "Content-Length: " + std::to_string(length) + "\n"
         "Server: " + server + "\n"
         "Response Length: " + std::to_string(length) + " bytes\n"
         "\n";
}

TEST(ManifestDiagnostics, AValidManifestGivesTheSuccessSectionWithTheSanitisedBaseUrl) {
  ScriptedHttpServer server(json_response(three_files));
  const std::string url = server.url("/manifest.json");

  const auto report = manifest_access_report("live", url);
  ASSERT_TRUE(report.ok()) << report.error();
  // The expected text fixes the order of every line, reports both lengths as the body size, and
  // changes only the token's value inside the Base URL.
  EXPECT_EQ(report.value(), "MANIFEST ACCESS DIAGNOSTIC REPORT\n"
                            "=================================\n"
                            "\n"
                            "Server Type: live\n"
                            "Manifest URL: " + url + "\n"
                            "HTTP Status: 200 OK\n"
                            "Content-Type: application/json\n"
                            "Content-Length: " + std::to_string(three_files.size()) + "\n"
                            "Server: nginx\n"
                            "Response Length: " + std::to_string(three_files.size()) + " bytes\n"
                            "\n"
                            "SUCCESS: Manifest downloaded and parsed successfully!\n"
                            "Files in manifest: 3\n"
                            "Base URL: http://files.invalid/game/?token=[REDACTED]\n");
}

TEST(ManifestDiagnostics, EachAnswerGetsItsSection) {
  // 1000 characters is longer than both preview limits, so the same body exercises the
  // 300-character cut for non-JSON content and the 500-character cut for HTTP error bodies.
  const std::string thousand(1000, 'z');
  // The leading blanks show that HTML is still recognised after whitespace, while the preview
  // repeats the body exactly as it was sent.
  const std::string html = "  \n<html><body>blocked</body></html>";
  // Every case is served with Content-Type text/plain. The table shows that a non-2xx status picks
  // the HTTP error section even when the body is HTML. Among 200 replies, an object gives SUCCESS,
  // HTML gets its own section, and anything else, including an array or an empty body, is
  // non-JSON. An object that the manifest parser rejects quotes parse_manifest's own error text.
  // Statuses 403, 404 and 5xx add an explanation line, and 401 adds none.
  struct Case {
    const char* what;
    std::string status;
    std::string body;
    std::string section;
  } cases[] = {
      {"dated manifest", "200 OK", R"({"lastUpdated":"2026-01-02","baseUrl":""})",
       "SUCCESS: Manifest downloaded and parsed successfully!\nFiles in manifest: 0\nBase URL: Not set\n"
       "Last Updated: 2026-01-02\n"},
      {"empty object", "200 OK", "{}",
       "SUCCESS: Manifest downloaded and parsed successfully!\nFiles in manifest: 0\nBase URL: Not set\n"},
      {"html after blanks", "200 OK", html,
       "ERROR: Server returned HTML instead of JSON.\nThis usually means:\n"
       "\u2022 Your ISP/firewall is redirecting to a captive portal\n"
       "\u2022 Antivirus is intercepting and replacing the response\n"
       "\u2022 Corporate network is showing a block page\n"
       "\u2022 VPN/Proxy is interfering with the connection\n"
       "\nHTML Response Preview:\n" + html + "\n"},
      {"array", "200 OK", "[1]", "ERROR: Server returned non-JSON content.\nResponse Preview:\n[1]\n"},
      {"files not a list", "200 OK", R"({"files":5})",
       "JSON_PARSE_ERROR: Could not parse manifest as JSON.\nParse error: " + parse_manifest(R"({"files":5})").error() +
       "\nResponse that failed to parse:\n{\"files\":5}\n"},
      {"empty body", "200 OK", "", "ERROR: Server returned non-JSON content.\nResponse Preview:\n\n"},
      {"long other body", "200 OK", thousand,
       "ERROR: Server returned non-JSON content.\nResponse Preview:\n" + thousand.substr(0, 300) + "...\n"},
      {"404 page in html", "404 Not Found", "<html>gone</html>",
       "ERROR: Server returned HTTP 404\nThe manifest file was not found on the server.\n\nServer Response:\n"
       "<html>gone</html>\n"},
      {"403", "403 Forbidden", "no",
       "ERROR: Server returned HTTP 403\nAccess to the manifest is forbidden. This might be due to rate limiting or "
       "geographic restrictions.\n\nServer Response:\nno\n"},
      {"502", "502 Bad Gateway", "",
       "ERROR: Server returned HTTP 502\nThe server is experiencing internal errors.\n\nServer Response:\n\n"},
      {"401", "401 Unauthorized", "who?", "ERROR: Server returned HTTP 401\n\nServer Response:\nwho?\n"},
      {"599 long", "599 Whatever", thousand,
       "ERROR: Server returned HTTP 599\nThe server is experiencing internal errors.\n\nServer Response:\n" +
       thousand.substr(0, 500) + "...\n"},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server(response(c.status, "Content-Type: text/plain\r\nServer: nginx\r\n", c.body));
    const std::string url = server.url("/manifest.json");
    const std::string code = c.status.substr(0, 3);
    // The report builds the reason phrase from the code rather than copying the server's status
    // line. 599 has no known phrase, so the expected line reads "<unknown status code>" instead of
    // "Whatever".
    const std::string status = c.status == "599 Whatever" ? "599 <unknown status code>" : c.status;

    const auto report = manifest_access_report("live", url);
    ASSERT_TRUE(report.ok()) << c.what << ": " << report.error();
    // The lengths in the head come from c.body.size(), which equals the Content-Length that
    // response() sent.
    EXPECT_EQ(report.value(), report_head(url, status, "text/plain", c.body.size()) + c.section) << c.what;
  }
}

// With no headers at all, both values read "Not set". A value holding bytes outside printable
// ASCII shows as empty, while a later header is still read. Header names match in any case, and
// when a name repeats, the last value is reported.
TEST(ManifestDiagnostics, HeadersAreReadLastOneWinsAndUnprintableValuesShowEmpty) {
  struct Case {
    const char* what;
    std::string headers;
    std::string content_type;
    std::string server;
  } cases[] = {
      {"missing", "", "Not set", "Not set"},
      {"non-ASCII byte", "Server: caf\xc3\xa9\r\ncontent-type: text/plain\r\n", "text/plain", ""},
      {"repeated, any case", "SERVER: first\r\nContent-Type: a/b\r\nserver: second\r\nCONTENT-TYPE: c/d\r\n", "c/d",
       "second"},
  };
  for (const Case& c : cases) {
    // The two-byte body "[]" is why report_head gets a length of 2. Only the head is compared
    // here.
    ScriptedHttpServer server(response("200 OK", c.headers, "[]"));
    const std::string url = server.url("/m.json");
    const auto report = manifest_access_report("live", url);
    ASSERT_TRUE(report.ok()) << c.what;
    EXPECT_THAT(report.value(), StartsWith(report_head(url, "200 OK", c.content_type, 2, c.server))) << c.what;
  }
}

// The request must be a GET for the given path, carry the debug User-Agent, and send no
// Accept-Encoding header.
TEST(ManifestDiagnostics, SendsTheDebugUserAgentAndNoEncodingRequest) {
  ScriptedHttpServer server(json_response("{}"));
  ASSERT_TRUE(manifest_access_report("live", server.url("/manifest.json")).ok());

  const auto requests = server.requests();
  // ScriptedHttpServer records each raw request text, and exactly one request must arrive for one
  // report.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0], StartsWith("GET /manifest.json HTTP/1.1\r\n"));
  EXPECT_THAT(requests[0], HasSubstr("\r\nUser-Agent: Pelrune-Launcher/1.0 (Debug)\r\n"));
  EXPECT_THAT(requests[0], Not(HasSubstr("Accept-Encoding")));
}

// Two ways of getting no answer: a closed port that refuses the connection, and a silent server
// that is cut off by the 300 ms timeout passed below. Both must produce an error rather than a
// report, start with the network head, add details after it, and never contain the token value
// from the query.
TEST(ManifestDiagnostics, NoAnswerIsANetworkErrorThatNeverShowsTheUrlsSecrets) {
  ScriptedHttpServer silent("", ScriptedHttpServer::Mode::silent);
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(closed_loopback_port()) + "/manifest.json?token=s3cret",
      silent.url("/manifest.json?token=s3cret"),
  };
  for (const std::string& url : urls) {
    const auto report = manifest_access_report("live", url, std::chrono::milliseconds(300));
    ASSERT_FALSE(report.ok()) << url;
    EXPECT_THAT(report.error(), StartsWith(network_error_head));
    EXPECT_GT(report.error().size(), std::string(network_error_head).size());
    EXPECT_THAT(report.error(), Not(HasSubstr("s3cret")));
  }
}

TEST(ManifestDiagnostics, ABodyCutShortIsAReadError) {
  // The head announces 100 bytes but the body holds only a fragment, so the failure comes while
  // reading the body, after the head has arrived, and is reported as a read error.
  ScriptedHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"files\":");
  const auto report = manifest_access_report("live", server.url("/manifest.json"));
  ASSERT_FALSE(report.ok());
  EXPECT_THAT(report.error(), StartsWith("RESPONSE_READ_ERROR: Could not read server response: "));
}

// "Test" is not exactly "test", so the live entry is selected; that is why only live's
// manifest_url is pointed at the server. The type string still appears in the report exactly as
// given.
TEST(DebugManifestAccess, TestsTheSelectedServersUrlAndShowsTheTypeAsGiven) {
  TempConfigHome home;
  ScriptedHttpServer server(json_response("{}"));
  const std::string url = server.url("/manifest.json?key=abc");
  ServerConfig config = default_server_config();
  config.live.manifest_url = url;
  home.write(server_config_file_name, serialize_server_config(config));
  ConsoleCapture console;
  CrashRecorder crashes;

  const auto report = debug_manifest_access("Test");
  ASSERT_TRUE(report.ok()) << report.error();
  // The same sanitised form must appear in the report and on the console, with the key's value
  // removed.
  const std::string shown = sanitize_url_for_log(url);
  EXPECT_THAT(shown, Not(HasSubstr("abc")));
  EXPECT_THAT(report.value(), HasSubstr("\nServer Type: Test\nManifest URL: " + shown + "\n"));
  const auto out = console.out();
  // The first console line names the server type and the last names the sanitised URL. Exactly one
  // breadcrumb, in category debug, and no captures must be recorded.
  EXPECT_EQ(out.front(), "debug_manifest_access: Testing manifest access for server: Test");
  EXPECT_EQ(out.back(), "debug_manifest_access: Testing connectivity to: " + shown);
  EXPECT_THAT(crashes.breadcrumbs(), ElementsAre(RecordedBreadcrumb{"debug", "Testing manifest access for server: Test"}));
  EXPECT_THAT(crashes.captures(), IsEmpty());
}

TEST(DebugManifestAccess, AnUnloadableConfigurationEndsItWithThatError) {
  TempConfigHome home;
  // A folder where the file should be: it can be neither read nor replaced.
  std::filesystem::create_directories(home.file(server_config_file_name));
  // The expected error comes from the same failing load, so the test follows whatever text
  // load_server_config produces instead of fixing it.
  const std::string expected = load_server_config().error();

  const auto report = debug_manifest_access("live");
  // No report is built: the configuration error is passed on unchanged.
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error(), expected);
}

}  // namespace
