/*
 * Drives crash reporting end to end against a loopback EnvelopeEndpoint: start-up with a DSN,
 * capturing messages and breadcrumbs, flush and close, and then the envelopes the endpoint
 * received. The CrashReporting fixture closes reporting after each test, so one test's client
 * never reaches the next test's endpoint. Other tests cover an empty or invalid DSN, a server that
 * never answers, a 429 reply that holds later reports back, and a filtered warning that comes back
 * as a breadcrumb.
 */
#include "main/crash_reporting.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>

#include "crash_endpoint.hpp"
#include "main/crash_client.hpp"
#include "main/crash_filter.hpp"
#include "runtime/crash_sink.hpp"
#include "main/crash_transport.hpp"

using nlohmann::json;

namespace {

// The event of the one envelope the endpoint received.
json only_event(const EnvelopeEndpoint& endpoint) {
  auto received = endpoint.received();
  EXPECT_EQ(received.size(), 1u);
  // Gives null JSON when nothing arrived, after the size check has already failed, so later at()
  // calls throw instead of reading a missing envelope.
  return received.empty() ? json() : parse_envelope(received.front().body).event;
}

class CrashReporting : public testing::Test {
 protected:
  // Also runs when a test fails part-way with its client still open.
  void TearDown() override { close_crash_reporting(); }
  EnvelopeEndpoint endpoint;
};

// ISO 8601 UTC form with exactly three fractional-second digits and a trailing Z.
const std::regex timestamp_form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");

}  // namespace

TEST(CrashReleaseName, IsThePackageNameAndVersion) {
  EXPECT_EQ(crash_release_name(), "tarvolin-launcher@0.1.0");
  // Same address on each call: one stored string is returned by reference.
  EXPECT_EQ(&crash_release_name(), &crash_release_name());
}

TEST_F(CrashReporting, OneErrorGivesOneEnvelopeWithEveryField) {
  // set_up_crash_reporting replaces the terminate handler, so the test restores the previous one
  // to leave the process as it found it.
  auto previous_terminate = std::get_terminate();
  ASSERT_TRUE(set_up_crash_reporting(endpoint.dsn()).ok());
  std::set_terminate(previous_terminate);
  ASSERT_TRUE(crash_reporting_enabled());

  capture_crash_message("Failed to create directory: Permission denied (os error 13)", CrashLevel::error);
  ASSERT_TRUE(close_crash_reporting());

  auto received = endpoint.received();
  ASSERT_EQ(received.size(), 1u);
  const auto& request = received.front();
  EXPECT_EQ(request.path, "/api/42/envelope/");
  EXPECT_EQ(request.content_type, "application/x-sentry-envelope");
  EXPECT_EQ(request.auth, "Sentry sentry_version=7, sentry_client=tarvolin-launcher.crash/0.1.0, sentry_key=" +
                              std::string(test_public_key));

  auto envelope = parse_envelope(request.body);
  const auto& event = envelope.event;
  EXPECT_TRUE(std::regex_match(event.at("event_id").get<std::string>(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(envelope.header.at("event_id"), event.at("event_id"));
  EXPECT_EQ(envelope.header.at("dsn"), endpoint.dsn());
  EXPECT_TRUE(std::regex_match(envelope.header.at("sent_at").get<std::string>(), timestamp_form));
  EXPECT_EQ(envelope.item, json({{"type", "event"}, {"length", envelope.payload.size()}}));

  EXPECT_TRUE(std::regex_match(event.at("timestamp").get<std::string>(), timestamp_form));
  EXPECT_EQ(event.at("platform"), "native");
  EXPECT_EQ(event.at("level"), "error");
  EXPECT_EQ(event.at("message"), json({{"formatted", "Failed to create directory: Permission denied (os error 13)"}}));
  EXPECT_EQ(event.at("release"), "tarvolin-launcher@0.1.0");
  EXPECT_EQ(event.at("environment"), "production");
  EXPECT_EQ(event.at("tags"), json({{"component", "launcher"}}));
  EXPECT_EQ(event.at("contexts"), json({{"app_info", {{"name", "tarvolin-launcher"}, {"version", "0.1.0"}}}}));

  const auto& breadcrumbs = event.at("breadcrumbs").at("values");
  // set_up_crash_reporting configured the scope, which gives the tags, the contexts and this
  // start-up breadcrumb; ScopeIsEmptyUntilConfigured shows that init_crash_reporting alone gives
  // none of them.
  ASSERT_EQ(breadcrumbs.size(), 1u);
  EXPECT_EQ(breadcrumbs[0].at("message"), "Application started");
  EXPECT_EQ(breadcrumbs[0].at("type"), "default");
  EXPECT_EQ(breadcrumbs[0].at("level"), "info");
  EXPECT_FALSE(breadcrumbs[0].contains("category"));
  EXPECT_TRUE(std::regex_match(breadcrumbs[0].at("timestamp").get<std::string>(), timestamp_form));

  const auto& thread = event.at("threads").at("values").at(0);
  EXPECT_EQ(thread.at("current"), true);
  // The id is the kernel id of the thread that captured the message.
  EXPECT_EQ(thread.at("id"), static_cast<std::uint64_t>(gettid()));
  const auto& frames = thread.at("stacktrace").at("frames");
  ASSERT_FALSE(frames.empty());
  // Frames name their file, never its folders.
  EXPECT_EQ(frames.back().at("package"), "crash_reporting_test");
  // Checked across every frame; a frame without a package reads as empty and passes.
  for (const auto& frame : frames) EXPECT_EQ(frame.value("package", "").find('/'), std::string::npos);

  // No field that names the user or the machine may be present, and the host name must not appear
  // anywhere in the body.
  for (const char* personal : {"user", "server_name", "request", "user_agent"}) EXPECT_FALSE(event.contains(personal));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(request.body.find(host), std::string::npos) << "host name " << host << " sent";
}

TEST_F(CrashReporting, KeepsTheLast100BreadcrumbsInOrder) {
  ASSERT_TRUE(init_crash_reporting(endpoint.dsn()).ok());
  // 105 breadcrumbs, the odd-numbered ones with the network category, which is 5 more than the
  // report keeps.
  for (int i = 0; i < 105; ++i)
    add_crash_breadcrumb(i % 2 ? std::optional<std::string_view>("network") : std::nullopt, "step " + std::to_string(i));
  capture_crash_message("Failed to fetch manifest: refused", CrashLevel::fatal);
  ASSERT_TRUE(close_crash_reporting());

  auto event = only_event(endpoint);
  EXPECT_EQ(event.at("level"), "fatal");
  const auto& breadcrumbs = event.at("breadcrumbs").at("values");
  ASSERT_EQ(breadcrumbs.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    // With 100 kept, index i holds step i + 5: index 0 is step 5, which is odd and so has the
    // network category.
    int recorded = i + 5;
    EXPECT_EQ(breadcrumbs[i].at("message"), "step " + std::to_string(recorded));
    EXPECT_EQ(breadcrumbs[i].contains("category"), recorded % 2 == 1);
  }
  EXPECT_EQ(breadcrumbs[0].at("category"), "network");
}

TEST_F(CrashReporting, ScopeIsEmptyUntilConfigured) {
  ASSERT_TRUE(init_crash_reporting(endpoint.dsn()).ok());
  capture_crash_message("Failed", CrashLevel::error);
  ASSERT_TRUE(close_crash_reporting());

  auto event = only_event(endpoint);
  EXPECT_FALSE(event.contains("tags"));
  EXPECT_FALSE(event.contains("contexts"));
  EXPECT_TRUE(event.at("breadcrumbs").at("values").empty());
}

TEST_F(CrashReporting, EmptyDsnTurnsReportingOff) {
  // A client that was running is closed: nothing reaches its endpoint any more.
  ASSERT_TRUE(init_crash_reporting(endpoint.dsn()).ok());
  // An empty DSN is accepted rather than refused, and it turns reporting off.
  ASSERT_TRUE(init_crash_reporting("").ok());
  EXPECT_FALSE(crash_reporting_enabled());

  configure_crash_scope();
  add_crash_breadcrumb("network", "Fetching launcher manifest");
  capture_crash_message("Failed to fetch manifest: refused", CrashLevel::error);
  // With reporting off, flush and close both report success, with nothing to send.
  EXPECT_TRUE(flush_crash_reports());
  EXPECT_TRUE(close_crash_reporting());
  EXPECT_TRUE(endpoint.received().empty());
}

TEST_F(CrashReporting, InvalidDsnFailsStartUpBeforeThePanicHook) {
  auto previous_terminate = std::get_terminate();
  auto started = set_up_crash_reporting("ftp://" + std::string(test_public_key) + "@127.0.0.1/42");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "Invalid crash-report DSN: the scheme is not http or https");
  EXPECT_FALSE(crash_reporting_enabled());
  // The DSN is checked before the terminate handler is replaced, so a refused DSN leaves the
  // handler as it was.
  EXPECT_EQ(std::get_terminate(), previous_terminate);
}

TEST_F(CrashReporting, FlushAndCloseGiveUpOnAHangingEndpoint) {
  HangingEndpoint hanging;
  ASSERT_TRUE(init_crash_reporting(hanging.dsn()).ok());
  capture_crash_message("Failed to fetch server status: timed out", CrashLevel::error);

  auto started = std::chrono::steady_clock::now();
  // Each returns false when it gives up within crash_shutdown_timeout; the 15 s bound only proves
  // that neither waited for the transfer to time out.
  EXPECT_FALSE(flush_crash_reports(crash_shutdown_timeout));
  EXPECT_FALSE(close_crash_reporting(crash_shutdown_timeout));
  // Both give up after their 2 s; far below the transfer's own time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_FALSE(crash_reporting_enabled());
}

TEST_F(CrashReporting, TooManyRequestsHoldsBackLaterReports) {
  // Every reply is 429 with Retry-After 60, so after the first report the client holds back, and
  // the second report never reaches the endpoint; flush still returns true.
  endpoint.answer_with(429, "60");
  ASSERT_TRUE(init_crash_reporting(endpoint.dsn()).ok());
  capture_crash_message("first", CrashLevel::error);
  ASSERT_TRUE(flush_crash_reports());
  capture_crash_message("second", CrashLevel::error);
  ASSERT_TRUE(flush_crash_reports());
  EXPECT_EQ(only_event(endpoint).at("message").at("formatted"), "first");
}

// A report dropped unsent must not hold a flush (a panic's, say) for its
// whole time-out: it is refused at once.
TEST_F(CrashReporting, TransportRefusesReportsWhileHeldBack) {
  endpoint.answer_with(429, "60");
  // send returns true for a report it accepts and false for one refused while the Retry-After hold
  // lasts; the flush ensures the 429 has arrived before the second send.
  CrashTransport transport(crash_envelope_url(parse_crash_dsn(endpoint.dsn()).value()), {});
  ASSERT_TRUE(transport.send("first"));
  ASSERT_TRUE(transport.flush(crash_shutdown_timeout));
  EXPECT_FALSE(transport.send("second"));
  EXPECT_EQ(endpoint.received().size(), 1u);
}

TEST_F(CrashReporting, FilteredWarningBecomesABreadcrumbOfTheNextReport) {
  // The client as start-up wires it, reached directly to capture a warning.
  auto parsed = parse_crash_dsn(endpoint.dsn());
  ASSERT_TRUE(parsed.ok());
  // Passes the DSN, release and environment that start-up uses, with filter_crash_event as the
  // filter.
  CrashClient client({parsed.value(), crash_release_name(), "production", &filter_crash_event});
  // The sink routes breadcrumbs from the filter back into this client's scope; without it, the
  // dropped warning would not appear in the next report.
  install_crash_sink({[&](std::string_view message, CrashLevel) { client.capture_message(message, CrashEventLevel::error); },
                      [&](std::optional<std::string_view> category, std::string_view message) {
                        client.scope().add_breadcrumb(category, message);
                      }});

  // A listed text at warning level, so the filter drops it and it becomes a breadcrumb without a
  // category.
  client.capture_message("Error monitoring process: gone", CrashEventLevel::warning);
  client.capture_message("Failed to launch", CrashEventLevel::error);
  ASSERT_TRUE(client.close(crash_shutdown_timeout));
  remove_crash_sink();

  auto event = only_event(endpoint);
  EXPECT_EQ(event.at("message").at("formatted"), "Failed to launch");
  const auto& breadcrumbs = event.at("breadcrumbs").at("values");
  ASSERT_EQ(breadcrumbs.size(), 1u);
  EXPECT_EQ(breadcrumbs[0].at("message"), "Error monitoring process: gone");
  EXPECT_FALSE(breadcrumbs[0].contains("category"));
}
