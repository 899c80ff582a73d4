/*
 * Parses absolute URLs (file URLs excepted) into a Url and serialises them back, in the manner of
 * the URL Standard. parse_url cleans the input, reads the scheme, and splits off the fragment and
 * then the query. It passes the authority to parse_authority, which picks the special or opaque
 * host parser and reads the port, and it resolves any hierarchical path with parse_path. Text
 * parts are stored already encoded, so serialize_url only joins them with their delimiters;
 * set_url_query and remove_url_query edit a parsed Url.
 */
#include "utils/url_parser.hpp"

#include <arpa/inet.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "utils/ascii_case.hpp"

namespace {

// The URL Standard's percent-encode sets, as tests of one byte.
bool in_c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7e; }
// Every set includes the bytes above 0x7E, so each byte of a UTF-8 sequence is encoded on its own,
// e.g. é as %C3%A9.
bool in_fragment_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool in_query_set(unsigned char c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool in_special_query_set(unsigned char c) { return in_query_set(c) || c == '\''; }
// Path extends query, and userinfo extends path, so a byte that is encoded in a query is also
// encoded in a path and in user-info.
bool in_path_set(unsigned char c) { return in_query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
bool in_userinfo_set(unsigned char c) {
  // The range '[' to '^' covers [, \, ] and ^.
  return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}
using EncodeSet = bool (*)(unsigned char);

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (set(c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xf];
    } else {
      out += ch;
    }
  }
}

std::string percent_encoded(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  append_percent_encoded(out, text, set);
  return out;
}

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char c) {
  auto u = static_cast<unsigned char>(c);
  // Domains also refuse every C0 control, '%' and DEL, which an opaque host may hold.
  return is_forbidden_host_code_point(c) || u < 0x20 || c == '%' || u == 0x7f;
}

struct SpecialScheme {
  std::string_view name;
  std::uint16_t default_port;
};
constexpr SpecialScheme special_schemes[] = {{"ftp", 21}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}};

// A linear look-up over five names; the result also gives the default port that parse_authority
// drops.
const SpecialScheme* find_special_scheme(std::string_view scheme) {
  for (const auto& special : special_schemes)
    if (special.name == scheme) return &special;
  return nullptr;
}

// Leading and trailing controls and spaces go; tabs and line breaks go everywhere.
std::string cleaned_input(std::string_view input) {
  // Every byte up to 0x20, space included, counts as blank at the ends.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::string serialize_ipv6(const in6_addr& address) {
  std::array<unsigned, 8> pieces{};
  // Each piece is a big-endian 16-bit group of two address bytes.
  for (int i = 0; i < 8; ++i) pieces[i] = address.s6_addr[2 * i] << 8 | address.s6_addr[2 * i + 1];
  // The first longest run of two or more zero pieces becomes "::".
  int run_start = -1, run_length = 1;
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int end = i;
    while (end < 8 && pieces[end] == 0) ++end;
    // Because run_length starts at 1 and must be strictly exceeded, a single zero piece stays "0"
    // and a tie keeps the earlier run: 2001:db8:0:0:1:0:0:1 becomes [2001:db8::1:0:0:1].
    if (end - i > run_length) run_start = i, run_length = end - i;
    i = end;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == run_start) {
      out += "::";
      // Jumps over the rest of the run; the loop's ++i then lands on the piece after it.
      i += run_length - 1;
      continue;
    }
    // No ':' directly after "::" and none before the first piece, so [::1] has only the run's two
    // colons.
    if (i > 0 && i != run_start + run_length) out += ':';
    char digits[4];
    // Lower-case hex without leading zeros, at most four digits for a 16-bit piece.
    auto end = std::to_chars(digits, digits + 4, pieces[i], 16).ptr;
    out.append(digits, end);
  }
  out += ']';
  return out;
}

std::optional<std::string> parse_ipv6_host(std::string_view text) {
  if (!text.ends_with(']')) return std::nullopt;
  // Both callers pass text that starts with '[', so dropping the first and last bytes leaves the
  // address between the brackets.
  std::string inner(text.substr(1, text.size() - 2));
  in6_addr address{};
  // inet_pton accepts the usual textual forms, a dotted IPv4 tail included, and the result is
  // written again in compressed form.
  if (inet_pton(AF_INET6, inner.c_str(), &address) != 1) return std::nullopt;
  return serialize_ipv6(address);
}

// One part of an IPv4 address: decimal, octal with a leading 0, hex with 0x.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  // "0x1F" reads as hex 31, "017" as octal 15, and "0" as decimal 0; "0x" alone parses as 0.
  if (text.size() >= 2 && text[0] == '0' && ascii_lower(text[1]) == 'x') {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hex_value(c);
    // A digit outside the radix fails the part, e.g. "08" or "0xg".
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Saturates: every value above 2^32 is out of range alike.
    value = std::min<std::uint64_t>(value * radix + digit, std::uint64_t{1} << 40);
  }
  return value;
}

bool ends_in_a_number(std::string_view host) {
  if (host.ends_with('.')) {
    if (host.size() == 1) return false;
    host.remove_suffix(1);
  }
  // With no dot, rfind gives npos, and npos + 1 wraps to 0, so the whole host is taken.
  std::string_view last = host.substr(host.rfind('.') + 1);
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  // Otherwise only a 0x-prefixed hex tail counts, "0x" alone included.
  if (last.size() < 2 || last[0] != '0' || ascii_lower(last[1]) != 'x') return false;
  for (char c : last.substr(2))
    if (hex_value(c) < 0) return false;
  return true;
}

std::optional<std::string> parse_ipv4_host(std::string_view host) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t dot = host.find('.', start);
    parts.push_back(host.substr(start, dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  std::uint64_t address = numbers.back();
  if (address >= std::uint64_t{1} << (8 * (5 - numbers.size()))) return std::nullopt;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
    // Each earlier number is one byte, placed from the top: the first at bits 24 to 31.
    address += numbers[i] << (8 * (3 - i));
  }
  return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xff) + '.' +
         std::to_string(address >> 8 & 0xff) + '.' + std::to_string(address & 0xff);
}

// UTS #46 processing as browsers apply it: hyphen and DNS length rules off.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  // The ICU converter is opened once per process; if opening fails, every domain is refused.
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  if (!idna) return std::nullopt;
  // These errors are tolerated, so empty or over-long labels and hyphen placement never fail a
  // host.
  constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                           UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                           UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  // A first guess of the output size; an overflow reports the needed length, and the call is
  // repeated with a buffer of that size.
  std::string out(domain.size() + 64, '\0');
  for (;;) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                            static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0 || length == 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
}

std::optional<std::string> parse_special_host(std::string_view text) {
  if (text.starts_with('[')) return parse_ipv6_host(text);
  // Percent-escapes are decoded before IDNA, so "ex%41mple.com" becomes example.com.
  auto ascii = domain_to_ascii(percent_decode(text));
  if (!ascii) return std::nullopt;
  for (char c : *ascii)
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  // Only a host whose last label looks numeric is read as IPv4; if that parse fails, the host is
  // refused rather than kept as a name.
  if (ends_in_a_number(*ascii)) return parse_ipv4_host(*ascii);
  return ascii;
}

std::optional<std::string> parse_opaque_host(std::string_view text) {
  if (text.starts_with('[')) return parse_ipv6_host(text);
  for (char c : text)
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  // Bytes that are not forbidden but are controls, DEL or non-ASCII are percent-encoded rather
  // than refused.
  return percent_encoded(text, in_c0_control_set);
}

// An empty port text means no port.
bool parse_port(std::string_view text, std::optional<std::uint16_t>& port) {
  if (text.empty()) return true;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked after each digit, so the value never exceeds 655359 and a long digit string cannot
    // overflow.
    if (value > 65535) return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

// userinfo@host:port
bool parse_authority(std::string_view authority, const SpecialScheme* special, Url& url) {
  // The last '@' splits, so "a@b@h" gives the user name "a%40b" and the host h.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    // The first ':' splits the user name from the password; any later colon is encoded in the
    // password as %3A.
    std::size_t colon = userinfo.find(':');
    url.username = percent_encoded(userinfo.substr(0, colon), in_userinfo_set);
    if (colon != std::string_view::npos) url.password = percent_encoded(userinfo.substr(colon + 1), in_userinfo_set);
    authority.remove_prefix(at + 1);
    // A user-info with nothing after its '@' is refused.
    if (authority.empty()) return false;
  }
  std::size_t port_colon = std::string_view::npos;
  bool in_brackets = false;
  // A ':' inside an IPv6 literal's brackets is not a port separator; the first one outside the
  // brackets is.
  for (std::size_t i = 0; i < authority.size() && port_colon == std::string_view::npos; ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    if (authority[i] == ':' && !in_brackets) port_colon = i;
  }
  std::string_view host_text = authority.substr(0, port_colon);
  if (host_text.empty() && (special || port_colon != std::string_view::npos)) return false;
  auto host = special ? parse_special_host(host_text) : parse_opaque_host(host_text);
  if (!host) return false;
  url.host = std::move(*host);
  if (port_colon == std::string_view::npos) return true;
  if (!parse_port(authority.substr(port_colon + 1), url.port)) return false;
  if (special && url.port == special->default_port) url.port.reset();
  return true;
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' &&
                            ascii_lower(segment[2]) == 'e');
}

bool is_double_dot_segment(std::string_view segment) {
  // A double dot is any split of the segment into two single dots: "..", ".%2e", "%2E." or
  // "%2e%2E".
  for (std::size_t split = 1; split < segment.size(); ++split)
    if (is_single_dot_segment(segment.substr(0, split)) && is_single_dot_segment(segment.substr(split))) return true;
  return false;
}

// `input` is empty or starts with a separator; dot segments are resolved.
std::string parse_path(std::string_view input, bool special) {
  std::string path;
  // A special URL always gets at least "/"; a non-special one with nothing after its authority
  // gets an empty path.
  if (input.empty() && !special) return path;
  if (!input.empty()) input.remove_prefix(1);
  auto is_separator = [special](char c) { return c == '/' || (special && c == '\\'); };
  for (;;) {
    std::size_t end = 0;
    while (end < input.size() && !is_separator(input[end])) ++end;
    std::string_view segment = input.substr(0, end);
    bool last = end == input.size();
    if (is_double_dot_segment(segment)) {
      // ".." drops the last segment and, at the end, leaves a slash: "/a/b/.." gives "/a/".
      if (auto slash = path.rfind('/'); slash != std::string::npos) path.erase(slash);
      if (last) path += '/';
    } else if (is_single_dot_segment(segment)) {
      // A final "." leaves a trailing slash: "/a/." gives "/a/".
      if (last) path += '/';
    } else {
      path += '/';
      append_percent_encoded(path, segment, in_path_set);
    }
    if (last) return path;
    input.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<Url> parse_url(std::string_view raw_input) {
  std::string input = cleaned_input(raw_input);
  std::string_view rest = input;

  // A scheme starts with a letter, followed by letters, digits, '+', '-' or '.', up to the first
  // ':'.
  if (rest.empty() || !is_ascii_alpha(rest[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < rest.size() && (is_ascii_alpha(rest[colon]) || is_ascii_digit(rest[colon]) || rest[colon] == '+' ||
                                 rest[colon] == '-' || rest[colon] == '.'))
    ++colon;
  // When the scheme characters stop at anything but ':', as in "h t:", the text is not an absolute
  // URL.
  if (colon == rest.size() || rest[colon] != ':') return std::nullopt;

  Url url;
  for (char c : rest.substr(0, colon)) url.scheme += ascii_lower(c);
  if (url.scheme == "file") return std::nullopt;
  const SpecialScheme* special = find_special_scheme(url.scheme);
  url.special = special != nullptr;
  rest.remove_prefix(colon + 1);

  // '#' ends every other part and '?' ends authority and path, so both split first.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = percent_encoded(rest.substr(hash + 1), in_fragment_set);
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    // Query bytes are encoded with the scheme's set; special schemes also encode the apostrophe.
    url.query = percent_encoded(rest.substr(question + 1), special ? in_special_query_set : in_query_set);
    rest = rest.substr(0, question);
  }

  bool has_authority = false;
  if (special) {
    // "http:h", "http:/h" and "http:\\h" all name the host h.
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    has_authority = true;
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '/' && !(special && rest[end] == '\\')) ++end;
    if (!parse_authority(rest.substr(0, end), special, url)) return std::nullopt;
    rest.remove_prefix(end);
  } else if (!rest.starts_with('/')) {
    // Anything else, as in "mailto:a@b", is an opaque path kept whole, with only controls and
    // non-ASCII bytes encoded.
    url.opaque_path = true;
    url.path = percent_encoded(rest, in_c0_control_set);
    return url;
  }
  // A non-special URL that gets here without an authority has a path starting with '/' and no
  // host.
  url.path = parse_path(rest, url.special);
  return url;
}

void set_url_query(Url& url, std::string_view query) {
  std::string encoded;
  encoded.reserve(query.size());
  // Tabs and line breaks are dropped before encoding, just as parse_url drops them from its input.
  for (char c : query)
    if (c != '\t' && c != '\n' && c != '\r') encoded += c;
  url.query = percent_encoded(encoded, url.special ? in_special_query_set : in_query_set);
}

void remove_url_query(Url& url) {
  url.query.reset();
  // An opaque path keeps no trailing spaces once nothing follows it.
  if (url.opaque_path && !url.fragment)
    while (url.path.ends_with(' ')) url.path.pop_back();
}

std::string serialize_url(const Url& url) {
  std::string out = url.scheme;
  out += ':';
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) {
        out += ':';
        out += url.password;
      }
      out += '@';
    }
    out += *url.host;
    if (url.port) {
      out += ':';
      out += std::to_string(*url.port);
    }
  } else if (!url.opaque_path && url.path.starts_with("//")) {
    out += "/.";  // keeps the path from reading as an authority
  }
  out += url.path;
  if (url.query) {
    out += '?';
    out += *url.query;
  }
  if (url.fragment) {
    out += '#';
    out += *url.fragment;
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded; any other '%' stays, so "%4" and "%zz"
    // come out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
