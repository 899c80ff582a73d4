/*
 * Parses a DSN into its parts with Boost.URL, failing with a reason that names only the faulty
 * part and never the input text, and rebuilds the envelope endpoint from those parts.
 */
#include "main/crash_dsn.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>

#include "utils/ascii_case.hpp"

namespace {

Failure invalid_dsn(std::string_view reason) {
  return fail("Invalid crash-report DSN: " + std::string(reason));
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<CrashDsn> parse_crash_dsn(std::string_view text) {
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) return invalid_dsn("not an absolute URL");
  const auto& url = *parsed;

  CrashDsn dsn;
  dsn.text = std::string(text);
  dsn.scheme = ascii_lower(url.scheme());
  if (dsn.scheme != "http" && dsn.scheme != "https") return invalid_dsn("the scheme is not http or https");

  if (!url.has_userinfo() || url.encoded_user().empty()) return invalid_dsn("no public key");
  dsn.public_key = url.user();
  if (url.has_password()) dsn.secret_key = url.password();

  if (url.encoded_host().empty()) return invalid_dsn("no host");
  dsn.authority = std::string(url.encoded_host_and_port());
  if (url.has_port()) {
    auto port = url.port();
    // Five digits at most keeps stoul's input short; "65536" passes that test and then fails the
    // range test.
    if (!all_digits(port) || port.size() > 5 || std::stoul(std::string(port)) > 65535)
      return invalid_dsn("the port is not a number from 0 to 65535");
  }

  std::string_view path = url.encoded_path();
  // Example: path "/sentry/42" gives project id "42" and prefix "/sentry", and "/42" gives an
  // empty prefix; an empty path, or one ending in "/", has no project id.
  auto last_slash = path.rfind('/');
  if (last_slash == std::string_view::npos) return invalid_dsn("no project id");
  std::string_view project_id = path.substr(last_slash + 1);
  if (project_id.empty()) return invalid_dsn("no project id");
  if (!all_digits(project_id)) return invalid_dsn("the project id is not a number");
  dsn.project_id = std::string(project_id);
  dsn.path_prefix = std::string(path.substr(0, last_slash));
  return dsn;
}

std::string crash_envelope_url(const CrashDsn& dsn) {
  return dsn.scheme + "://" + dsn.authority + dsn.path_prefix + "/api/" + dsn.project_id + "/envelope/";
}
