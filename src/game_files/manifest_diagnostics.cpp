/*
 * Fetches the manifest once with a diagnostic user agent and builds a plain-text report of the
 * answer. manifest_access_report writes a fixed header with the URL, the status and three headers.
 * It then adds exactly one section, chosen by the status and the body's first visible character:
 * error status, HTML, JSON or other content. Only a failed request or an unreadable body become a
 * failure, and each failure text starts with an upper-case tag. debug_manifest_access loads the
 * server configuration and hands the chosen manifest URL to the report.
 */
#include "game_files/manifest_diagnostics.hpp"

#include <map>

#include "net/http_client.hpp"
#include "game_files/manifest_fetch.hpp"
#include "game_files/model_json.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "utils/ascii_case.hpp"
#include "utils/log_safe_text.hpp"
#include "utils/utf8.hpp"

namespace {

constexpr const char* diagnostics_user_agent = "Pelrune-Launcher/1.0 (Debug)";
// Error bodies get a longer preview than the HTML, JSON-failure and other-content sections, which
// use preview_bytes.
constexpr std::size_t error_preview_bytes = 500;
constexpr std::size_t preview_bytes = 300;

// The request error is appended after "Technical details: ", so the failure reads as this list
// followed by the client's own message.
constexpr const char* network_error_text =
    "NETWORK_ERROR: Cannot connect to manifest server. This could be due to:\n"
    "\u2022 Your internet connection\n"
    "\u2022 Firewall blocking the connection\n"
    "\u2022 Antivirus interfering with network requests\n"
    "\u2022 ISP/Corporate network blocking the server\n"
    "\u2022 The server being temporarily down\n"
    "\n"
    "Technical details: ";

using HeaderTable = std::map<std::string, std::string>;

// Lower-case names; the last of repeated headers counts, and a value with
// anything but tabs and visible ASCII counts as empty.
HeaderTable header_table(const HttpResponseHead& head) {
  HeaderTable table;
  for (const auto& [name, value] : head.headers) {
    std::string key = name;
    for (char& c : key) c = ascii_lower(c);
    // Assignment overwrites, so for "Server: a" then "server: b" the table keeps "b". A rejected
    // value is kept as empty text, which the report shows as empty rather than "Not set".
    table[key] = is_visible_header_value(value) ? value : std::string();
  }
  return table;
}

std::string header_or_not_set(const HeaderTable& table, const std::string& name) {
  const auto found = table.find(name);
  return found == table.end() ? "Not set" : found->second;
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The first character after leading white space, or 0 when there is none.
char32_t first_visible_character(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const std::size_t length = decode_utf8(text, at, c);
    // Undecodable bytes yield U+FFFD, which is neither "<" nor "{", so such a body lands in the
    // other-content section.
    if (length == 0) return 0xFFFD;
    // U+FEFF is not white space here, so a body opening with a byte order mark also counts as
    // other content.
    if (!is_white_space(c)) return c;
    at += length;
  }
  // An empty or all-white-space body returns 0 and is reported as other content.
  return 0;
}

void append_line(std::string& report, std::string_view line) {
  report += line;
  report += '\n';
}

void append_error_status_section(std::string& report, int status, const std::string& body) {
  append_line(report, "ERROR: Server returned HTTP " + std::to_string(status));
  // Only 404, 403 and 500 or above get an explanation; a 401, for example, shows just the status
  // line and the body.
  if (status == 404) append_line(report, "The manifest file was not found on the server.");
  if (status == 403)
    append_line(report,
                "Access to the manifest is forbidden. This might be due to rate limiting or geographic restrictions.");
  if (status >= 500) append_line(report, "The server is experiencing internal errors.");
  append_line(report, "");
  append_line(report, "Server Response:");
  append_line(report, truncate_string(body, error_preview_bytes));
}

void append_html_section(std::string& report, const std::string& body) {
  append_line(report, "ERROR: Server returned HTML instead of JSON.");
  append_line(report, "This usually means:");
  append_line(report, "\u2022 Your ISP/firewall is redirecting to a captive portal");
  append_line(report, "\u2022 Antivirus is intercepting and replacing the response");
  append_line(report, "\u2022 Corporate network is showing a block page");
  append_line(report, "\u2022 VPN/Proxy is interfering with the connection");
  append_line(report, "");
  append_line(report, "HTML Response Preview:");
  append_line(report, truncate_string(body, preview_bytes));
}

void append_json_section(std::string& report, const std::string& body) {
  const auto manifest = parse_manifest(body);
  if (!manifest) {
    append_line(report, "JSON_PARSE_ERROR: Could not parse manifest as JSON.");
    append_line(report, "Parse error: " + manifest.error());
    append_line(report, "Response that failed to parse:");
    append_line(report, truncate_string(body, preview_bytes));
    return;
  }
  const Manifest& parsed = manifest.value();
  append_line(report, "SUCCESS: Manifest downloaded and parsed successfully!");
  append_line(report, "Files in manifest: " + std::to_string(parsed.files.size()));
  append_line(report, "Base URL: " + (parsed.base_url.empty() ? "Not set" : sanitize_url_for_log(parsed.base_url)));
  if (!parsed.last_updated.empty()) append_line(report, "Last Updated: " + parsed.last_updated);
}

void append_other_content_section(std::string& report, const std::string& body) {
  append_line(report, "ERROR: Server returned non-JSON content.");
  append_line(report, "Response Preview:");
  append_line(report, truncate_string(body, preview_bytes));
}

}  // namespace

Result<std::string> manifest_access_report(std::string_view server_type, std::string_view manifest_url,
                                           std::chrono::milliseconds timeout) {
  HttpClient client;
  HttpRequestOptions options;
  options.user_agent = diagnostics_user_agent;
  options.timeout = timeout;
  auto response = client.get_text(manifest_url, options);
  if (!response) return fail(network_error_text + response.error());
  const HttpResponseHead& head = response.value().head;
  const HeaderTable headers = header_table(head);
  const auto& text = response.value().text;
  // The headers arrived but the body did not, so this fails without any report and the status
  // already received is not shown.
  if (!text) return fail("RESPONSE_READ_ERROR: Could not read server response: " + text.error());
  const std::string& body = text.value();

  std::string report = "MANIFEST ACCESS DIAGNOSTIC REPORT\n=================================\n\n";
  append_line(report, "Server Type: " + std::string(server_type));
  append_line(report, "Manifest URL: " + sanitize_url_for_log(manifest_url));
  // Statuses without a standard phrase show "<unknown status code>" after the number.
  append_line(report, "HTTP Status: " + std::to_string(head.status) + " " +
                          std::string(standard_reason_phrase(head.status).value_or("<unknown status code>")));
  // Lookups use lower-case names because header_table lowered every key.
  append_line(report, "Content-Type: " + header_or_not_set(headers, "content-type"));
  append_line(report, "Content-Length: " + header_or_not_set(headers, "content-length"));
  append_line(report, "Server: " + header_or_not_set(headers, "server"));
  append_line(report, "Response Length: " + std::to_string(body.size()) + " bytes");
  append_line(report, "");

  const char32_t first = first_visible_character(body);
  // The status is tested first, so a 404 page in HTML goes to the error section, never to the HTML
  // one.
  if (!head.success()) {
    append_error_status_section(report, head.status, body);
  } else if (first == U'<') {
    append_html_section(report, body);
  } else if (first == U'{') {
    // A body starting with "{" is parsed as a manifest; a parse failure is still a section of a
    // successful report.
    append_json_section(report, body);
  } else {
    append_other_content_section(report, body);
  }
  return report;
}

Result<std::string> debug_manifest_access(const std::string& server_type) {
  print_stdout("debug_manifest_access: Testing manifest access for server: " + server_type);
  add_crash_breadcrumb("debug", "Testing manifest access for server: " + server_type);
  auto config = load_server_config();
  if (!config) return fail(config.error());
  // select_server_info falls back to live, so an unknown server type tests the live URL while the
  // report shows the type as given.
  const std::string& url = select_server_info(config.value(), server_type).manifest_url;
  print_stdout("debug_manifest_access: Testing connectivity to: " + sanitize_url_for_log(url));
  return manifest_access_report(server_type, url);
}
