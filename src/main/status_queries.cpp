/*
 * Returns the server status or the launcher manifest as text. Each public query records
 * breadcrumbs around fetch_body, which runs one GET on a fresh HttpClient and returns the decoded
 * body whatever its HTTP status. Failures go through captured_failure, with a prefix that differs
 * per query. The argument-free variants take their endpoints from status_endpoints.cpp.
 */
#include "main/status_queries.hpp"

#include "net/http_client.hpp"
#include "runtime/captured_failure.hpp"
#include "main/shell_commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "utils/log_safe_text.hpp"

namespace {

constexpr std::string_view network = "network";

struct QueryTexts {
  std::string_view request_failed;
  std::string_view read_failed;
};

// The body as text, whatever the status; every failure captured.
Result<std::string> fetch_body(std::string_view url, const QueryTexts& texts) {
  HttpClient client;
  auto response = client.get_text(url);
  // No response head arrived, so this is the transport error, e.g. "Failed to fetch manifest: "
  // followed by libcurl's text.
  if (!response) return captured_failure(std::string(texts.request_failed) + response.error());
  auto& body = response.value().text;
  // The head arrived but the body read broke off. The status is never checked, so a 404 page comes
  // back as a successful body.
  if (!body) return captured_failure(std::string(texts.read_failed) + body.error());
  return std::move(body).value();
}

// The endpoint of the server type, compared byte for byte.
const std::string& status_url_for(const StatusEndpoints& endpoints, std::string_view server_type) {
  // Only the exact lowercase "test" and "development" pick the development endpoint; "Test" goes
  // to live.
  return server_type == "test" || server_type == "development" ? endpoints.development : endpoints.live;
}

}  // namespace

Result<std::string> fetch_server_status_from(const StatusEndpoints& endpoints,
                                             const std::optional<std::string>& server_type) {
  // An absent type becomes "live", which is printed and sent to the breadcrumbs as well as
  // choosing the live URL.
  const std::string type = server_type.value_or("live");
  const std::string& url = status_url_for(endpoints, type);
  print_stdout("Fetching server status from: " + sanitize_url(url) + " (server type: " + type + ")");
  add_crash_breadcrumb(network, "Fetching server status for " + type);
  auto body = fetch_body(url, {"Failed to fetch server status: ", "Failed to read server status: "});
  // A failed fetch leaves only the "Fetching" breadcrumb.
  if (body) add_crash_breadcrumb(network, "Successfully fetched server status for " + type);
  return body;
}

Result<std::string> fetch_launcher_manifest_from(std::string_view url) {
  add_crash_breadcrumb(network, "Fetching launcher manifest");
  auto body = fetch_body(url, {"Failed to fetch manifest: ", "Failed to read manifest: "});
  if (body) add_crash_breadcrumb(network, "Successfully fetched launcher manifest");
  return body;
}

Result<std::string> fetch_server_status(const std::optional<std::string>& server_type) {
  return fetch_server_status_from(built_in_status_endpoints(), server_type);
}

Result<std::string> fetch_launcher_manifest() { return fetch_launcher_manifest_from(built_in_launcher_manifest_url()); }
