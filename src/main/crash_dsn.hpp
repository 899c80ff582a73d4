// A Sentry DSN: where crash reports are sent and the key that authorises them.
// The DSN is a secret of the build: no error text or log line ever shows it.
#pragma once

#include <string>
#include <string_view>

#include "utils/result.hpp"

struct CrashDsn {
  std::string text;        // the DSN as given; only the envelope header carries it
  std::string scheme;      // "http" or "https"
  std::string public_key;
  std::string secret_key;  // empty unless the DSN has one (legacy form)
  std::string authority;   // host, with ":port" when the DSN names one
  std::string path_prefix; // "" or "/prefix", the path before the project id
  std::string project_id;  // decimal digits
};

// {scheme}://{public key}[:{secret}]@{host}[:{port}][/{prefix}]/{project id}
Result<CrashDsn> parse_crash_dsn(std::string_view text);

// {scheme}://{host}[:{port}]{prefix}/api/{project id}/envelope/
std::string crash_envelope_url(const CrashDsn& dsn);
