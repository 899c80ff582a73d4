// Absolute URLs parsed and serialised the way browsers do (the WHATWG URL
// Standard): scheme and special hosts lower-cased, international domains in
// their ASCII form, IPv4 and IPv6 addresses normalised, a default port left
// out, dot segments resolved and every non-ASCII byte percent-encoded, so a
// serialised URL is always ASCII.
//
// Only the forms the launcher meets are accepted: "file:" URLs are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Url {
  std::string scheme;  // lower case, without ':'
  bool special = false;  // http, https, ws, wss or ftp
  // The parts below are held in their serialised (percent-encoded) form.
  std::string username;
  std::string password;
  std::optional<std::string> host;  // absent: no authority
  std::optional<std::uint16_t> port;  // absent: none or the scheme's default
  std::string path;
  bool opaque_path = false;  // "mailto:x": the path is not a list of segments
  std::optional<std::string> query;  // without '?'
  std::optional<std::string> fragment;  // without '#'
};

// Parses `input` as an absolute URL with no base; nothing when it is not one.
std::optional<Url> parse_url(std::string_view input);

// Sets the query as the URL Standard's query setter does: tab, line feed and
// carriage return dropped, the rest percent-encoded as UTF-8.
void set_url_query(Url& url, std::string_view query);

// Removes the query, '?' included.
void remove_url_query(Url& url);

std::string serialize_url(const Url& url);

// "%XX" escapes decoded into bytes; a '%' that starts no escape stays as it is.
std::string percent_decode(std::string_view text);
