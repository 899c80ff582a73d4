/*
 * Turns response body bytes into UTF-8. content_type_charset pulls the charset parameter out of
 * the content type. When a charset other than UTF-8 is named, decode_body_text transcodes through
 * ICU. Otherwise, or when ICU rejects the charset, valid UTF-8 is kept as it is and invalid UTF-8
 * is repaired through ICU's own UTF-8 converter.
 */
#include "net/http_body_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

#include "utils/trim.hpp"
#include "utils/ascii_case.hpp"
#include "utils/utf8.hpp"

namespace {

// Blanks around a content type's parameters, names and values.
constexpr std::string_view parameter_blanks = " \t";

// This deleter lets the unique_ptr close the converter on every early return below.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Through UTF-16 with ICU's converters, whose default substitutes U+FFFD for
// bytes that do not decode. Nothing when ICU does not know the charset.
std::optional<std::string> transcode_to_utf8(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset, &status));
  // ucnv_open fails for a charset name ICU does not know; the nullopt sends the caller to the
  // UTF-8 path.
  if (U_FAILURE(status)) return std::nullopt;

  const auto length = static_cast<std::int32_t>(bytes.size());
  std::vector<UChar> utf16(static_cast<std::size_t>(length) * 2 + 1);
  status = U_ZERO_ERROR;
  const std::int32_t units =
      ucnv_toUChars(converter.get(), utf16.data(), static_cast<std::int32_t>(utf16.size()), bytes.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;

  // Each UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for two
  // units, so units * 3 always fits.
  std::string utf8(static_cast<std::size_t>(units) * 3, '\0');
  std::int32_t written = 0;
  status = U_ZERO_ERROR;
  // Unpaired surrogates become U+FFFD instead of failing the conversion.
  u_strToUTF8WithSub(utf8.data(), static_cast<std::int32_t>(utf8.size()), &written, utf16.data(), units, 0xFFFD,
                     nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  utf8.resize(static_cast<std::size_t>(written));
  return utf8;
}

// The charset parameter of a content type ("text/html; charset=latin1" ->
// "latin1"), without quotes; nothing when it names none.
std::optional<std::string> content_type_charset(std::string_view content_type) {
  std::size_t start = content_type.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = content_type.find(';', start + 1);
    // When end is npos, end - start - 1 wraps to a huge length and substr takes the rest. For
    // "text/html; charset=\"latin1\"" this gives "charset=\"latin1\"", which yields latin1.
    std::string_view parameter = trim(content_type.substr(start + 1, end - start - 1), parameter_blanks);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos &&
        equals_ignoring_ascii_case(trim(parameter.substr(0, equals), parameter_blanks), "charset")) {
      std::string_view value = trim(parameter.substr(equals + 1), parameter_blanks);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // An empty value such as charset="" is skipped, and later parameters are still searched.
      if (!value.empty()) return std::string(value);
    }
    start = end;
  }
  return std::nullopt;
}

}  // namespace

std::string decode_body_text(std::string bytes, std::optional<std::string_view> content_type) {
  const std::optional<std::string> charset = content_type ? content_type_charset(*content_type) : std::nullopt;
  const bool named_utf8 = !charset || equals_ignoring_ascii_case(*charset, "utf-8") ||
                          equals_ignoring_ascii_case(*charset, "utf8");
  if (!named_utf8) {
    // A failed transcode, such as an unknown charset, falls through to UTF-8 handling.
    if (auto text = transcode_to_utf8(bytes, charset->c_str())) return std::move(*text);
  }
  // Valid UTF-8 is returned untouched, with no ICU round trip.
  if (is_valid_utf8(bytes)) return bytes;
  // Invalid UTF-8 is repaired with U+FFFD; the result is empty only if even this conversion fails.
  return transcode_to_utf8(bytes, "UTF-8").value_or(std::string());
}
