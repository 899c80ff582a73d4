/*
 * Turns the page's JSON array of numbers into a byte vector. Each element is checked with is_byte
 * before it is narrowed, and the first element that fails ends the call with an error naming its
 * index.
 */
#include "webview/raw_bytes.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

// Floats never pass, whatever their value: the page sends bytes as integers.
bool is_byte(const nlohmann::json& element) {
  if (element.is_number_unsigned()) return element.get<std::uint64_t>() <= UINT8_MAX;
  if (element.is_number_integer()) {
    const auto value = element.get<std::int64_t>();
    return value >= 0 && value <= UINT8_MAX;
  }
  return false;
}

}  // namespace

Result<RawBytes> raw_bytes_from_json(const nlohmann::json& elements) {
  RawBytes bytes;
  bytes.bytes.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (!is_byte(elements[i]))
      return fail("element " + std::to_string(i) + " of the byte payload is not an integer from 0 to 255");
    // is_byte has already passed, so the value lies from 0 to 255 and reading it as uint64 before
    // narrowing loses nothing.
    bytes.bytes.push_back(static_cast<std::uint8_t>(elements[i].get<std::uint64_t>()));
  }
  return bytes;
}
