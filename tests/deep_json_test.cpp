// Parsed JSON values handled at any depth.
#include "json/deep_json.hpp"

#include <gtest/gtest.h>

namespace {

// The output must equal nlohmann's dump() with no indent, across extreme integers, -0.0, string
// escapes and nested objects with keys in the order dump() gives them.
TEST(CompactJsonText, WritesWhatDumpWrites) {
  const char* cases[] = {
      "null", "true", "0", "-7", "18446744073709551615", "-9223372036854775808", "1.5", "-0.0", "1e300",
      "0.1", R"("")", R"("a\"b\\c/d\u0001\u001f\b\f\n\r\t\u007f é 😀")", "[]", "{}", "[[],{}]",
      R"({"b":[1,{"x\ny":null}],"a":{"c":[true,false,"s"]},"":0})", R"([1,[2,[3,[4]]],{"k":{"k":{}}}])",
  };
  for (const char* text : cases) {
    const auto value = nlohmann::json::parse(text);
    EXPECT_EQ(compact_json_text(value), value.dump()) << text;
  }
}

TEST(CompactJsonText, WritesAValueDeeperThanAnyStackCouldRecurse) {
  constexpr std::size_t depth = 400'000;  // 8 MiB of stack is 21 bytes a level
  // 400,000 nested arrays around one object must come back byte for byte, so compact_json_text
  // cannot use one stack frame per level.
  const std::string text = std::string(depth, '[') + "{\"k\":1}" + std::string(depth, ']');
  EXPECT_EQ(compact_json_text(nlohmann::json::parse(text)), text);
}

TEST(FindMember, FindsAMemberWhereItLies) {
  const auto object = nlohmann::json::parse(R"({"a":[1],"b":null})");
  // find_member returns the address of the stored value, including a null one, and nullptr for a
  // missing key or for a value that is not an object.
  EXPECT_EQ(find_member(object, "a"), &object["a"]);
  EXPECT_EQ(find_member(object, "b"), &object["b"]);
  EXPECT_EQ(find_member(object, "c"), nullptr);
  EXPECT_EQ(find_member(nlohmann::json::parse(R"([{"a":1}])"), "a"), nullptr);
  EXPECT_EQ(find_member(nlohmann::json::parse(R"("a")"), "a"), nullptr);
}

}  // namespace
