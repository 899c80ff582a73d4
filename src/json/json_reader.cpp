/*
 * Pulls JSON values from a text one token at a time, moving pos_ forward through text_ and
 * throwing JsonReadError with a line and column on any failure. Containers are walked by the
 * caller in a fixed order: peek_value shows the bracket, enter_container counts depth_ and steps
 * past it, next_member or next_element announces each item (with read_key and read_colon for
 * members), and leave_object or leave_array closes it. Strings come back as views into text_
 * unless they hold escapes; those are decoded into scratch_, so any returned view lasts only until
 * the next string read. Numbers are scanned into a Number whose integer flag decides between an
 * exact unsigned magnitude and a double conversion of the token.
 */
#include "json/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "utils/debug_quote.hpp"
#include "utils/utf8.hpp"

namespace {

// Limit on depth_: enter_container fails as soon as the count of open arrays and objects would
// pass it, so the 128th nested bracket is rejected, and skip_value goes through the same check.
constexpr int max_depth = 127;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Value of one hex digit in either case, or -1 for any other byte; read_hex4 relies on that sign
// to reject the escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A float in plain decimal with at least one fractional digit, from its
// shortest round-trip digits: 12.0, 1000.0, -0.0, 0.0000001.
std::string plain_decimal(double value) {
  char buffer[40];
  // Without a precision, scientific form gives the shortest round-trip digits with one digit
  // before the point, e.g. 1000.0 as "1e+03" and 0.0000001 as "1e-07"; the rest rewrites that
  // mantissa and exponent without an exponent.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, written.ptr - buffer);
  std::string out;
  if (text.front() == '-') {
    out.push_back('-');
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  // The mantissa digits with the point dropped, e.g. "1.25e+02" gives "125" and, below, exponent
  // 2.
  for (char c : text.substr(0, e))
    if (c != '.') digits.push_back(c);
  std::string_view exponent_text = text.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  // Count of digits left of the decimal point: exponent 2 gives 3, and exponent -7 gives -6, so
  // six zeros go between "0." and "1", giving 0.0000001.
  const long whole_digits = exponent + 1L;
  if (whole_digits <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-whole_digits), '0');
    out += digits;
  } else if (static_cast<std::size_t>(whole_digits) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(whole_digits) - digits.size(), '0');
    out += ".0";
  } else {
    // The point falls inside the digits, e.g. "125" with exponent 0 gives 1.25.
    out += digits.substr(0, whole_digits);
    out.push_back('.');
    out += digits.substr(whole_digits);
  }
  return out;
}

// Whether a number that no double holds is too small rather than too large:
// its first significant digit stands right of the units place once the
// exponent is applied. Such a number rounds to zero.
bool underflows(std::string_view token) {
  // The sign has no bearing on the magnitude.
  if (token.front() == '-') token.remove_prefix(1);
  // Position of the exponent marker, or the token length when there is none, so the mantissa is
  // then the whole token.
  const std::size_t exponent_at = std::min(token.find_first_of("eE"), token.size());
  const std::string_view mantissa = token.substr(0, exponent_at);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // The place of the first significant digit, 0 being the units; a JSON
  // integer part has no leading zeros, so a non-zero one starts with it.
  long long place = 0;
  // e.g. "123.4" has its point at 3, so its first digit sits at place 2.
  if (mantissa.front() != '0') {
    place = static_cast<long long>(point) - 1;
  } else {
    // Leading zero: the first significant digit is searched from the point on, e.g. "0.005" has
    // point 1 and digit 5 at 4, giving place -3.
    const std::size_t first = mantissa.find_first_not_of("0.", point);
    if (first == std::string_view::npos) return false;  // zero itself fits
    place = static_cast<long long>(point) - static_cast<long long>(first);
  }
  // The exponent, saturated far beyond any place a document can reach.
  constexpr long long saturated = 1'000'000'000'000;
  // No exponent marker leaves an empty view, so the magnitude stays zero.
  std::string_view exponent = exponent_at < token.size() ? token.substr(exponent_at + 1) : std::string_view();
  const bool negative_exponent = exponent.starts_with('-');
  if (exponent.starts_with('-') || exponent.starts_with('+')) exponent.remove_prefix(1);
  long long magnitude = 0;
  // Clamped on each digit so a very long exponent cannot overflow; e.g. "1e-400" gives place 0
  // plus -400, below zero, so it underflows.
  for (char digit : exponent) magnitude = std::min(saturated, magnitude * 10 + (digit - '0'));
  // e.g. "1e400" gives 0 + 400, not below zero, so it counts as too large.
  return place + (negative_exponent ? -magnitude : magnitude) < 0;
}

}  // namespace

void JsonReader::skip_whitespace() {
  while (!at_end()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

// Leaves pos_ on the byte it returns so that the following reader consumes it; at the end of the
// text it fails instead of returning.
char JsonReader::peek_value() {
  skip_whitespace();
  if (at_end()) fail_at_peek("EOF while parsing a value");
  return text_[pos_];
}

// Depth is checked before stepping over the bracket, so fail_at_peek reports the bracket's own
// column.
void JsonReader::enter_container() {
  if (++depth_ > max_depth) fail_at_peek("recursion limit exceeded");
  ++pos_;
}

// Called once per item with first true only on the first call; before every later item it requires
// and consumes a comma. Returning false leaves pos_ on the close byte for leave_object or
// leave_array to consume, and a comma followed by the close byte, as in "[1,]", fails as a
// trailing comma.
bool JsonReader::next_item(bool first, char close, std::string_view eof_text, std::string_view expected_text) {
  skip_whitespace();
  if (at_end()) fail_at_peek(eof_text);
  // The close byte is tested before the comma, so "[]" ends on the first call and "[1]" on the
  // second.
  if (text_[pos_] == close) return false;
  if (!first) {
    if (text_[pos_] != ',') fail_at_peek(expected_text);
    ++pos_;
    skip_whitespace();
    if (at_end()) fail_at_peek("EOF while parsing a value");
    if (text_[pos_] == close) fail_at_peek("trailing comma");
  }
  return true;
}

bool JsonReader::next_member(bool first) {
  if (!next_item(first, '}', "EOF while parsing an object", "expected `,` or `}`")) return false;
  // Only a quote may start a member, and pos_ stays on it for read_key.
  if (text_[pos_] != '"') fail_at_peek("key must be a string");
  return true;
}

bool JsonReader::next_element(bool first) {
  return next_item(first, ']', "EOF while parsing a list", "expected `,` or `]`");
}

// No type check is needed: next_member has already seen the opening quote.
std::string_view JsonReader::read_key() { return read_string_view(); }

void JsonReader::read_colon() {
  skip_whitespace();
  if (at_end()) fail_at_peek("EOF while parsing an object");
  if (text_[pos_] != ':') fail_at_peek("expected `:`");
  ++pos_;
}

void JsonReader::leave_object() {
  // next_member() returned false: the closing brace is the next byte.
  ++pos_;
  --depth_;
}

// Unlike leave_object it does not assume the close byte is next, since a caller may stop reading
// elements early; whatever stands there is then reported, a trailing comma when a comma precedes
// ']', otherwise trailing characters.
void JsonReader::leave_array() {
  skip_whitespace();
  if (at_end()) fail_at_peek("EOF while parsing a list");
  if (text_[pos_] == ']') {
    ++pos_;
    --depth_;
    return;
  }
  if (text_[pos_] == ',') {
    ++pos_;
    skip_whitespace();
    // peek_byte gives '\0' at the end of the text, so that case falls through to the trailing
    // characters error.
    if (peek_byte() == ']') fail_at_peek("trailing comma");
  }
  fail_at_peek("trailing characters");
}

// Consumes one whole value of any kind, checked as strictly as the typed readers, and nests
// through enter_container so skipped containers count toward max_depth too.
void JsonReader::skip_value() {
  const char c = peek_value();
  switch (c) {
    case 'n': read_literal("null"); return;
    case 't': read_literal("true"); return;
    case 'f': read_literal("false"); return;
    case '"': read_string_view(); return;
    case '[':
      enter_container();
      for (bool first = true; next_element(first); first = false) skip_value();
      leave_array();
      return;
    case '{':
      enter_container();
      for (bool first = true; next_member(first); first = false) {
        read_string_view();
        read_colon();
        skip_value();
      }
      leave_object();
      return;
    default:
      // Anything that cannot start a literal, string, container or number fails here; read_number
      // checks the rest of the number grammar.
      if (c != '-' && !is_digit(c)) fail_at_peek("expected value");
      read_number();
  }
}

void JsonReader::expect_end() {
  skip_whitespace();
  if (!at_end()) fail_at_peek("trailing characters");
}

void JsonReader::read_string(std::string& out) {
  // A value of another type fails through fail_invalid_type, which reads it to name it in the
  // message.
  if (peek_value() != '"') fail_invalid_type("a string");
  // Copied into out, since the view may point into scratch_ and be overwritten by the next string.
  out = read_string_view();
}

// The default case throws, so no return follows the switch.
bool JsonReader::read_bool() {
  switch (peek_value()) {
    case 't': read_literal("true"); return true;
    case 'f': read_literal("false"); return false;
    default: fail_invalid_type("a boolean");
  }
}

std::uint64_t JsonReader::read_u64() { return read_unsigned(std::numeric_limits<std::uint64_t>::max(), "u64"); }

std::uint16_t JsonReader::read_u16() {
  // read_unsigned has already rejected anything above the u16 maximum, so the cast keeps the
  // value.
  return static_cast<std::uint16_t>(read_unsigned(std::numeric_limits<std::uint16_t>::max(), "u16"));
}

// Reads any number, then checks it: a float (fraction, exponent, beyond u64, minus zero) is an
// invalid type, and a negative integer or one above maximum an invalid value, e.g. 70000 for u16
// gives "invalid value: integer `70000`, expected u16".
std::uint64_t JsonReader::read_unsigned(std::uint64_t maximum, std::string_view expected) {
  const char c = peek_value();
  // A value that is not a number is named with its own type by fail_invalid_type.
  if (c != '-' && !is_digit(c)) fail_invalid_type(expected);
  const Number number = read_number();
  if (!number.integer) fail_here("invalid type: " + describe_number(number) + ", expected " + std::string(expected));
  if (number.negative || number.magnitude > maximum)
    fail_here("invalid value: " + describe_number(number) + ", expected " + std::string(expected));
  return number.magnitude;
}

// Scalars are read to their end first so the error column lands after them; arrays and objects are
// named without being entered, so the position stays at their bracket.
void JsonReader::fail_invalid_type(std::string_view expected) {
  std::string found;
  const char c = peek_value();
  switch (c) {
    case 'n': read_literal("null"); found = "null"; break;
    case 't': read_literal("true"); found = "boolean `true`"; break;
    case 'f': read_literal("false"); found = "boolean `false`"; break;
    case '"': found = "string " + debug_quote(read_string_view()); break;
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (c != '-' && !is_digit(c)) fail_at_peek("expected value");
      found = describe_number(read_number());
  }
  fail_here("invalid type: " + found + ", expected " + std::string(expected));
}

// Called with pos_ on the opening quote. Plain runs are scanned in place; the first backslash
// clears scratch_, and from then on each plain run and each decoded escape is appended there.
// Without escapes the result views text_; with them it views scratch_.
std::string_view JsonReader::read_string_view() {
  ++pos_;  // the opening quote
  std::size_t start = pos_;
  bool escaped = false;
  for (;;) {
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      // Stops only on a quote, a backslash or a control byte; the unsigned cast lets bytes at 0x80
      // and above pass as content for the UTF-8 check below.
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (at_end()) fail_here("EOF while parsing a string");
    const char c = text_[pos_];
    if (c == '"') break;
    // Any other stop is a raw control byte; stepping past it first makes the reported column that
    // of the control byte.
    if (c != '\\') {
      ++pos_;
      fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (!escaped) {
      scratch_.clear();
      escaped = true;
    }
    // Saves the plain run before the backslash, then decodes the escape after it; start then moves
    // past the escape.
    scratch_.append(text_.substr(start, pos_ - start));
    ++pos_;
    read_escape();
    start = pos_;
  }
  std::string_view value = text_.substr(start, pos_ - start);
  if (escaped) {
    scratch_.append(value);
    value = scratch_;
  }
  ++pos_;  // the closing quote
  // Checked on the final text, so raw bytes and decoded escapes are validated alike.
  if (!is_valid_utf8(value)) fail_here("invalid unicode code point");
  return value;
}

// Called with pos_ just past the backslash; appends the decoded bytes to scratch_.
void JsonReader::read_escape() {
  if (at_end()) fail_here("EOF while parsing a string");
  switch (text_[pos_++]) {
    case '"': scratch_.push_back('"'); return;
    case '\\': scratch_.push_back('\\'); return;
    case '/': scratch_.push_back('/'); return;
    case 'b': scratch_.push_back('\b'); return;
    case 'f': scratch_.push_back('\f'); return;
    case 'n': scratch_.push_back('\n'); return;
    case 'r': scratch_.push_back('\r'); return;
    case 't': scratch_.push_back('\t'); return;
    case 'u': break;
    default: fail_here("invalid escape");
  }
  char32_t code_point = read_hex4();
  if (code_point >= 0xDC00 && code_point <= 0xDFFF) fail_here("lone trailing surrogate in hex escape");
  if (code_point >= 0xD800 && code_point <= 0xDBFF) {
    // A character beyond the BMP: the trailing half must follow as \uXXXX.
    for (char expected : {'\\', 'u'}) {
      if (at_end()) fail_here("EOF while parsing a string");
      if (text_[pos_++] != expected) fail_here("unexpected end of hex escape");
    }
    const char32_t low = read_hex4();
    if (low < 0xDC00 || low > 0xDFFF) fail_here("lone leading surrogate in hex escape");
    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(scratch_, code_point);
}

std::uint16_t JsonReader::read_hex4() {
  // Fewer than four bytes left: moving pos_ to the end makes the error point at the end of the
  // text.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    fail_here("EOF while parsing a string");
  }
  unsigned value = 0;
  bool valid = true;
  // All four bytes are consumed even after an invalid one, so the error column falls after the
  // whole escape; the mask only shapes value until that failure.
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(text_[pos_++]);
    valid = valid && digit >= 0;
    value = (value << 4) | static_cast<unsigned>(digit & 0xF);
  }
  if (!valid) fail_here("invalid escape");
  return static_cast<std::uint16_t>(value);
}

// Matches byte by byte from the first letter; the mismatching byte is consumed, so the error
// column is that byte's.
void JsonReader::read_literal(std::string_view word) {
  for (char expected : word) {
    if (at_end()) fail_here("EOF while parsing a value");
    if (text_[pos_++] != expected) fail_here("expected ident");
  }
}

// Called with pos_ on '-' or a digit. Follows the JSON number grammar: no leading zeros, at least
// one digit after '.' and after the exponent marker. The magnitude is accumulated only over the
// integer part and only while it fits in u64; token keeps the exact text for float conversion.
JsonReader::Number JsonReader::read_number() {
  const std::size_t start = pos_;
  Number number{{}, true, false, 0};
  if (text_[pos_] == '-') {
    number.negative = true;
    ++pos_;
  }
  if (at_end()) fail_here("EOF while parsing a value");
  const char lead = text_[pos_++];
  if (lead == '0') {
    // A zero may not be followed by more digits, so "01" fails.
    if (is_digit(peek_byte())) fail_at_peek("invalid number");
  } else if (is_digit(lead)) {
    number.magnitude = static_cast<std::uint64_t>(lead - '0');
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    while (is_digit(peek_byte())) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_++] - '0');
      // magnitude * 10 + digit stays within max exactly when magnitude <= (max - digit) / 10 in
      // integer division: 18446744073709551615 still fits, one more and integer turns false.
      if (number.integer && number.magnitude <= (max - digit) / 10)
        number.magnitude = number.magnitude * 10 + digit;
      else
        number.integer = false;  // beyond u64: a float
    }
  } else {
    fail_here("invalid number");
  }
  if (peek_byte() == '.') {
    ++pos_;
    // The error text depends on whether the text ends right after the point.
    if (!is_digit(peek_byte())) fail_at_peek(at_end() ? "EOF while parsing a value" : "invalid number");
    while (is_digit(peek_byte())) ++pos_;
    number.integer = false;
  }
  if (peek_byte() == 'e' || peek_byte() == 'E') {
    ++pos_;
    if (peek_byte() == '+' || peek_byte() == '-') ++pos_;
    if (at_end()) fail_here("EOF while parsing a value");
    if (!is_digit(text_[pos_++])) fail_here("invalid number");
    while (is_digit(peek_byte())) ++pos_;
    number.integer = false;
  }
  // Minus zero and integers below the i64 minimum are floats too.
  constexpr std::uint64_t i64_min_magnitude = std::uint64_t{1} << 63;
  // e.g. -0 and -9223372036854775809 become floats, while -9223372036854775808 stays an integer.
  if (number.negative && (number.magnitude == 0 || number.magnitude > i64_min_magnitude)) number.integer = false;
  number.token = text_.substr(start, pos_ - start);
  return number;
}

// from_chars reads the JSON number text directly; out of range means too large or too small, and
// underflows tells them apart, so 1e-400 becomes a signed zero while 1e400 fails.
double JsonReader::float_value(const Number& number) const {
  double value = 0;
  const auto parsed = std::from_chars(number.token.data(), number.token.data() + number.token.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    if (!underflows(number.token)) fail_here("number out of range");
    return number.negative ? -0.0 : 0.0;
  }
  return value;
}

// Integers keep their exact digits; floats are printed through plain_decimal, e.g. 1e3 as
// `1000.0`.
std::string JsonReader::describe_number(const Number& number) const {
  if (number.integer) return "integer `" + std::string(number.negative ? "-" : "") + std::to_string(number.magnitude) + "`";
  return "floating point `" + plain_decimal(float_value(number)) + "`";
}

void JsonReader::fail_at(std::size_t index, std::string_view message) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_break = before.rfind('\n');
  const std::size_t column = last_break == std::string_view::npos ? index : index - last_break - 1;
  throw JsonReadError(std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

void JsonReader::fail_here(std::string_view message) const { fail_at(pos_, message); }

// Clamped so that at the end of the text it points at the last byte, as fail_here does.
void JsonReader::fail_at_peek(std::string_view message) const { fail_at(std::min(text_.size(), pos_ + 1), message); }

void JsonReader::fail_after_whitespace(std::string_view message) {
  skip_whitespace();
  fail_here(message);
}
