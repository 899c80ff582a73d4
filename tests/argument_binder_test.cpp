/*
 * Tests ArgumentBinder, which looks up named keys in a command's arguments and returns either the
 * bound value or an error text of the form "invalid args `key` for command `name`: reason".
 * Optional lookups give nullopt for a missing key, a JSON null or a body that is not an object,
 * while required lookups report the missing key. Type mismatches name the JSON type found and the
 * type expected. A raw bytes body fails every keyed lookup, optional ones included. value and
 * optional_value hand back references into the parsed arguments rather than copies.
 */
#include "runtime/argument_binder.hpp"

#include <gtest/gtest.h>

using List = std::vector<std::string>;

TEST(ArgumentBinder, OptionalArgumentsAreAbsentWhenMissingOrNull) {
  // The unrelated "extra" key is ignored, and an explicit null counts the same as a missing key
  // for the optional lookups.
  CommandArguments arguments = R"({"installPath":null,"files":null,"extra":1})";
  ArgumentBinder binder("start_download", arguments);
  EXPECT_EQ(binder.optional_text("installPath").value(), std::nullopt);
  EXPECT_EQ(binder.optional_text("serverType").value(), std::nullopt);
  EXPECT_EQ(binder.optional_list("files").value(), std::nullopt);
  EXPECT_EQ(binder.optional_list("other").value(), std::nullopt);
}

TEST(ArgumentBinder, NonObjectArgumentsLeaveOptionalArgumentsAbsent) {
  // Arrays, null, strings and numbers are all non-object bodies, and each leaves optional lookups
  // absent rather than failing.
  for (const char* body : {"[]", "null", "\"text\"", "3"}) {
    CommandArguments arguments = body;
    ArgumentBinder binder("verify_files", arguments);
    EXPECT_EQ(binder.optional_text("installPath").value(), std::nullopt) << body;
  }
}

TEST(ArgumentBinder, PresentValuesBindAsGiven) {
  // The empty string is a present value, not an absent one, and lists keep their order and their
  // duplicates.
  CommandArguments arguments = R"({"installPath":"","serverType":"test","files":["b.tre","a.tre","b.tre"],"none":[]})";
  ArgumentBinder binder("start_download", arguments);
  EXPECT_EQ(binder.text("installPath").value(), "");
  EXPECT_EQ(binder.optional_text("serverType").value(), "test");
  EXPECT_EQ(binder.optional_list("files").value(), (List{"b.tre", "a.tre", "b.tre"}));
  // An empty array binds as an empty list, not as nullopt, so "given but empty" stays distinct
  // from "not given".
  EXPECT_EQ(binder.optional_list("none").value(), List{});
}

TEST(ArgumentBinder, KeysAreCaseSensitive) {
  CommandArguments arguments = R"({"InstallPath":"x"})";
  ArgumentBinder binder("run_winecfg", arguments);
  // Keys must match exactly: "InstallPath" does not satisfy "installPath", so the failure reads as
  // a missing key rather than a near miss.
  EXPECT_EQ(binder.text("installPath").error(),
            "invalid args `installPath` for command `run_winecfg`: command run_winecfg missing required key installPath");
}

TEST(ArgumentBinder, RequiredListNumberAndValueBindOrSayWhy) {
  CommandArguments arguments =
      R"({"paths":["a","b"],"one":"a","mixed":["a",2],"x":1.5,"n":null,"target":{"kind":"Any"}})";
  // The command name, colon and pipe included, is copied verbatim into every error text.
  ArgumentBinder binder("plugin:path|join", arguments);
  EXPECT_EQ(binder.list("paths").value(), (List{"a", "b"}));
  EXPECT_EQ(binder.number("x").value(), 1.5);
  EXPECT_EQ(binder.value("target").value().get(), nlohmann::json({{"kind", "Any"}}));
  // optional_value yields a JSON null both for an explicit null and for an absent key, so a caller
  // cannot tell these two apart.
  EXPECT_EQ(binder.optional_value("n").value().get(), nlohmann::json());
  EXPECT_EQ(binder.optional_value("absent").value().get(), nlohmann::json());

  const std::string prefix = "invalid args `";
  // Each entry pairs a failed list binding with its error minus the shared prefix; for "mixed" the
  // error names the offending element's type (integer `2`) and the element type expected.
  const std::pair<Result<List>, std::string> list_failures[] = {
      {binder.list("absent"),
       "absent` for command `plugin:path|join`: command plugin:path|join missing required key absent"},
      {binder.list("n"), "n` for command `plugin:path|join`: invalid type: null, expected a sequence"},
      {binder.list("one"), "one` for command `plugin:path|join`: invalid type: string \"a\", expected a sequence"},
      {binder.list("mixed"), "mixed` for command `plugin:path|join`: invalid type: integer `2`, expected a string"},
  };
  for (const auto& [bound, error] : list_failures) EXPECT_EQ(bound.error(), prefix + error);
  // A number binding rejects a string rather than converting it.
  EXPECT_EQ(binder.number("one").error(),
            prefix + "one` for command `plugin:path|join`: invalid type: string \"a\", expected a number");
  EXPECT_EQ(binder.value("absent").error(),
            prefix + "absent` for command `plugin:path|join`: command plugin:path|join missing required key absent");
}

TEST(ArgumentBinder, BytesBodyFailsEveryKeyedArgument) {
  // A bytes payload has no keys at all, unlike a JSON body that merely lacks the key.
  CommandArguments arguments = RawBytes{{1, 2}};
  ArgumentBinder binder("plugin:window|monitor_from_point", arguments);
  const std::string error =
      "invalid args `x` for command `plugin:window|monitor_from_point`: command "
      "plugin:window|monitor_from_point expected a value for key x but the IPC call used a bytes payload";
  EXPECT_EQ(binder.number("x").error(), error);
  // Here even the optional lookup fails, whereas a non-object JSON body only leaves it absent.
  EXPECT_EQ(binder.optional_value("x").error(), error);
}

// Values are bound where they lie in the parsed arguments: a copy of a value
// this deep would overflow the stack.
TEST(ArgumentBinder, DeepValuesBindWithoutACopy) {
  constexpr int depth = 400'000;  // 8 MiB of stack is 21 bytes a level
  // Builds 400000 nested arrays under "target", with the innermost array empty.
  CommandArguments arguments = R"({"target":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  ArgumentBinder binder("plugin:event|emit_to", arguments);
  const auto bound = binder.value("target");
  const auto optional = binder.optional_value("target");
  ASSERT_TRUE(bound.ok() && optional.ok());
  const nlohmann::json& value = bound.value();
  const nlohmann::json& same = optional.value();
  // Equal addresses show that both lookups return the same object inside the parsed arguments.
  EXPECT_EQ(&value, &same);
  int levels = 0;
  // The walk descends through front elements in a loop rather than by recursion, so counting the
  // levels cannot itself overflow the stack; the empty innermost array ends it.
  for (const nlohmann::json* v = &value; v && v->is_array(); v = v->empty() ? nullptr : &v->front()) ++levels;
  EXPECT_EQ(levels, depth);
}
