#include "utils/log_safe_text.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "utils/unicode_case.hpp"
#include "utils/url_parser.hpp"

namespace {

constexpr std::string_view sensitive_words[] = {"token", "key", "password", "secret", "auth"};
constexpr std::string_view redacted = "[REDACTED]";
constexpr std::string_view invalid_url = "[INVALID_URL]";

using QueryPair = std::pair<std::string, std::string>;

// One name or value of an application/x-www-form-urlencoded query.
std::string decode_form_component(std::string_view text) {
  std::string plus_as_space(text);
  std::replace(plus_as_space.begin(), plus_as_space.end(), '+', ' ');
  std::string bytes = percent_decode(plus_as_space);
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return bytes;
  // Decoding replaces every ill-formed sequence with U+FFFD.
  std::string valid;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
      .toUTF8String(valid);
  return valid;
}

// The query's pairs; a repeated name keeps its first place and its last value.
std::vector<QueryPair> parse_query_pairs(std::string_view query) {
  std::vector<QueryPair> pairs;
  std::unordered_map<std::string, std::size_t> index_of_name;
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    std::string name = decode_form_component(piece.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : decode_form_component(piece.substr(eq + 1));
    auto [found, inserted] = index_of_name.try_emplace(name, pairs.size());
    if (inserted) {
      pairs.emplace_back(std::move(name), std::move(value));
    } else {
      pairs[found->second].second = std::move(value);
    }
  }
  return pairs;
}

bool is_sensitive_name(std::string_view name) {
  std::string lower = unicode_lowercase(name);
  return std::any_of(std::begin(sensitive_words), std::end(sensitive_words),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

}  // namespace

std::string sanitize_url(std::string_view url_text) {
  auto url = parse_url(url_text);
  if (!url) return std::string(invalid_url);
  if (!url->password.empty()) url->password = redacted;
  if (url->query) {
    // Names and values as decoded: the query setter percent-encodes the result.
    std::string joined;
    for (const auto& [name, value] : parse_query_pairs(*url->query)) {
      if (!joined.empty()) joined += '&';
      joined += name;
      joined += '=';
      joined += is_sensitive_name(name) ? redacted : std::string_view(value);
    }
    if (joined.empty()) {
      remove_url_query(*url);
    } else {
      set_url_query(*url, joined);
    }
  }
  return serialize_url(*url);
}

std::string sanitize_url_for_log(std::string_view url) {
  constexpr std::size_t max_length = 100;
  std::string sanitized = sanitize_url(url);
  if (sanitized.size() <= max_length) return sanitized;
  // Sanitised URLs are ASCII, so a byte cut never splits a character.
  sanitized.resize(max_length - 3);
  sanitized += "...";
  return sanitized;
}

std::string truncate_string(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  auto is_continuation = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80; };
  std::size_t cut = max_bytes;
  if (is_continuation(cut)) {
    // Step back to the lead byte of the character that straddles the cut; a
    // stray continuation byte belongs to no character and is cut anywhere.
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && is_continuation(lead)) --lead;
    auto lead_byte = static_cast<unsigned char>(text[lead]);
    std::size_t length = lead_byte >= 0xf0 ? 4 : lead_byte >= 0xe0 ? 3 : lead_byte >= 0xc0 ? 2 : 1;
    if (lead + length > cut) cut = lead;
  }
  std::string out(text.substr(0, cut));
  out += "...";
  return out;
}
