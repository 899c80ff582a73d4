/*
 * Picks a server entry by type and fetches its manifest in one of two ways. fetch_manifest decodes
 * whatever body comes back and sorts failures into request or decode kinds for the caller to word.
 * fetch_manifest_checked first checks the status, the content type and the body's shape, and
 * returns fully worded messages. It traces each step to standard output under the caller's prefix.
 */
#include "game_files/manifest_fetch.hpp"

#include "game_files/model_json.hpp"
#include "runtime/console.hpp"
#include "utils/log_safe_text.hpp"

namespace {

constexpr const char* launcher_user_agent = "Pelrune-Launcher/1.0";
constexpr std::size_t preview_bytes = 200;

// Only ASCII white space is trimmed before the "{" or "<" test, so a body opening with a
// non-breaking space or a byte order mark is not taken as JSON by its shape.
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_leading_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  return text;
}

std::string status_text(int status) {
  std::string text = std::to_string(status);
  // A status with no standard phrase prints as the bare number.
  if (auto reason = standard_reason_phrase(status)) (text += ' ') += *reason;
  return text;
}

std::string printable_content_type(const HttpResponseHead& head) {
  const auto value = head.header("content-type");
  // An absent header and a value rejected by is_visible_header_value both show as "unknown", and
  // that text also feeds the JSON test below.
  if (!value || !is_visible_header_value(*value)) return "unknown";
  return std::string(*value);
}

}  // namespace

const ServerInfo& select_server_info(const ServerConfig& config, std::string_view server_type) {
  if (server_type == "development") return config.development;
  if (server_type == "test") return config.test;
  return config.live;
}

std::variant<Manifest, ManifestFetchError> fetch_manifest(HttpClient& client, std::string_view manifest_url,
                                                          std::string_view server_type) {
  print_stdout("Fetching manifest from: " + sanitize_url_for_log(manifest_url) +
               " (server type: " + std::string(server_type) + ")");
  auto response = client.get_bytes(manifest_url);
  if (!response) return ManifestFetchError{ManifestFetchError::Kind::request, response.error()};
  const auto& body = response.value().bytes;
  // A body that could not be read is reported as a decode failure, the same kind as bad JSON.
  if (!body) return ManifestFetchError{ManifestFetchError::Kind::decode, body.error()};
  auto manifest = parse_manifest_bytes(body.value());
  if (!manifest) return ManifestFetchError{ManifestFetchError::Kind::decode, manifest.error()};
  return std::move(manifest.value());
}

Result<Manifest> fetch_manifest_checked(HttpClient& client, std::string_view manifest_url, std::string_view caller) {
  // Every message names the sanitized URL, never the raw one.
  const std::string url = sanitize_url_for_log(manifest_url);
  const std::string prefix = std::string(caller) + ": ";

  HttpRequestOptions options;
  options.user_agent = launcher_user_agent;
  auto response = client.get_text(manifest_url, options, [](const HttpResponseHead& head) { return head.success(); });
  if (!response) return fail("Failed to fetch manifest from " + url + ": Network error - " + response.error());
  const HttpResponseHead& head = response.value().head;

  print_stdout(prefix + "HTTP response status: " + status_text(head.status));
  if (!head.success()) {
    const std::string reason(standard_reason_phrase(head.status).value_or("Unknown error"));
    return fail("Failed to fetch manifest from " + url + ": HTTP " + std::to_string(head.status) + " - " + reason);
  }

  const std::string content_type = printable_content_type(head);
  print_stdout(prefix + "Response content-type: " + content_type);

  const auto& text = response.value().text;
  if (!text) return fail("Failed to read response from " + url + ": " + text.error());
  const std::string& body = text.value();
  const std::string preview = truncate_string(body, preview_bytes);
  print_stdout(prefix + "Response preview: " + preview);

  const std::string_view trimmed = trim_leading_space(body);
  // Either signal is enough: a "{" body under a text/html content type is still parsed, and an
  // HTML body labelled application/json fails below as invalid JSON rather than as HTML.
  const bool is_json = content_type.find("application/json") != std::string::npos || trimmed.starts_with('{');
  if (!is_json) {
    const char* kind = trimmed.starts_with('<') ? "HTML" : "non-JSON content";
    return fail("Failed to parse manifest from " + url + ": Server returned " + kind + " (Content-Type: " +
                content_type + ") instead of JSON. Response preview: " + preview);
  }
  auto manifest = parse_manifest(body);
  if (!manifest) {
    // The message carries only the preview, not the whole body.
    return fail("Failed to parse manifest from " + url + ": Invalid JSON - " + manifest.error() +
                ". Response was: " + preview);
  }
  print_stdout(prefix + "Successfully parsed manifest with " + std::to_string(manifest.value().files.size()) +
               " files");
  return std::move(manifest.value());
}
