// The numbers of a byte payload, as they cross the page's channel.
#include "webview/raw_bytes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace {

// Both ends of the range and the neighbours 127 and 128 must come through unchanged, and an empty
// array gives an empty payload rather than an error.
TEST(RawBytesFromJson, TakesIntegersFrom0To255) {
  const auto bytes = raw_bytes_from_json(nlohmann::json::parse("[0, 1, 127, 128, 255]"));
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value().bytes, (std::vector<std::uint8_t>{0, 1, 127, 128, 255}));
  EXPECT_TRUE(raw_bytes_from_json(nlohmann::json::array()).value().bytes.empty());
}

// A valid 1 sits at index 0 of every case, so the error must name element 1.
TEST(RawBytesFromJson, RefusesAnyOtherElementAndNamesIt) {
  // The cases cover values out of range, fractions, a whole number written as 1.0, the extremes of
  // 64-bit integers, and every non-number type.
  const char* cases[] = {"[1, -1]", "[1, 256]", "[1, 1e300]", "[1, 2.5]", "[1, 1.0]", "[1, -1e300]",
                         "[1, 18446744073709551615]", "[1, -9223372036854775808]", "[1, \"2\"]",
                         "[1, null]", "[1, true]", "[1, [2]]", "[1, {}]"};
  for (const char* text : cases) {
    const auto bytes = raw_bytes_from_json(nlohmann::json::parse(text));
    ASSERT_FALSE(bytes.ok()) << text;
    EXPECT_EQ(bytes.error(), "element 1 of the byte payload is not an integer from 0 to 255") << text;
  }
}

}  // namespace
