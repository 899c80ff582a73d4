// Messages of the page's bridge as they arrive on the channel, read into calls.
#include "webview/call_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int limit = 32768;
// Deeper than any copy of the value could recurse on a stack of 8 MiB.
constexpr int far_past = 1'000'000;
constexpr std::string_view token = "0123456789abcdef0123456789abcdef";

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A call of "echo" with the bridge's token and `members` added.
std::string echo_message(const std::string& members) {
  return R"({"cmd":"echo","callback":1,"error":2,"token":")" + std::string(token) + "\"" + members + "}";
}

std::string args_text(const std::string& json_text) { return R"(,"args":")" + json_text + "\""; }

TEST(ReadCallMessage, ACallNestedPastTheLimitIsReadWithArgumentsThatSayWhy) {
  struct Case {
    std::string members;
    std::string refusal;  // empty: the arguments are read
  };
  const std::string too_deep = "nested more than 32768 levels deep";
  const Case cases[] = {
      // The arguments' own text, as the page sends it.
      {args_text(nested(far_past)), too_deep},
      {args_text(nested(limit + 1)), too_deep},
      {args_text(nested(limit)), ""},
      {args_text(R"({\"deep\":)" + nested(30000) + "}"), ""},
      // The message itself: its object is one level.
      {",\"args\":" + nested(far_past), too_deep},
      {",\"raw\":" + nested(far_past), too_deep},
      {",\"extra\":" + nested(limit), too_deep},
      {",\"extra\":" + nested(limit - 1), ""},
  };
  for (const auto& c : cases) {
    const auto call = read_call_message(echo_message(c.members), token);
    ASSERT_TRUE(call.ok()) << call.error();
    EXPECT_EQ(call.value().name, "echo");
    EXPECT_EQ(call.value().on_result, 1u);
    EXPECT_EQ(call.value().on_error, 2u);
    const auto& arguments = call.value().arguments;
    if (c.refusal.empty())
      EXPECT_TRUE(arguments.ok()) << c.members.substr(0, 40) << ": " << arguments.error();
    else
      EXPECT_EQ(arguments.ok() ? "read" : arguments.error(), c.refusal) << c.members.substr(0, 40);
  }

  // The members that name the call may follow what is too deep.
  const std::string members_last = R"({"args":)" + nested(far_past) +
                                   R"(,"cmd":"echo","callback":1,"error":2,"token":")" + std::string(token) + "\"}";
  const auto late = read_call_message(members_last, token);
  ASSERT_TRUE(late.ok()) << late.error();
  EXPECT_EQ(late.value().arguments.ok() ? "read" : late.value().arguments.error(), too_deep);
}

TEST(ReadCallMessage, AMessageWhoseCallCannotBeReadIsIgnoredWithALine) {
  const std::string deep_line = "bridge: ignored a message nested more than 32768 levels deep";
  const std::string other_line = "bridge: ignored a message that is not a call of the page's bridge";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"echo","callback":1,"error":2,"token":)" + nested(far_past) + "}", deep_line},
      {R"({"cmd":"echo","callback":)" + nested(limit) + R"(,"error":2,"token":"x"})", deep_line},
      {R"({"cmd":"echo","callback":1,"error":2,"token":"wrong"})", other_line},
      {R"({"cmd":"echo","callback":1,"error":2,"token":")" + std::string(token) + R"(","token":[]})", other_line},
      {R"({"cmd":"echo","callback":1,"error":2,"token":)" + nested(limit - 1) + "}", other_line},
      {nested(far_past), deep_line},
      {"{not json", other_line},
  };
  for (const auto& [text, line] : cases) {
    const auto call = read_call_message(text, token);
    EXPECT_EQ(call.ok() ? "a call" : call.error(), line) << text.substr(0, 60);
  }
}

}  // namespace
