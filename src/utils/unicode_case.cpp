/*
 * Lower-cases UTF-8 text, by byte arithmetic when it is all ASCII and by ICU's root-locale case
 * mapping otherwise.
 */
#include "utils/unicode_case.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include <algorithm>

std::string unicode_lowercase(std::string_view utf8) {
  bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string out;
  if (ascii) {
    out.reserve(utf8.size());
    for (char c : utf8) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(utf8.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink, nullptr,
                            status);
  // When ICU reports a failure, the input is returned unchanged rather than as a partial result.
  return U_SUCCESS(status) ? out : std::string(utf8);
}
