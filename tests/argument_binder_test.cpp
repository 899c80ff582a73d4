#include "runtime/argument_binder.hpp"

#include <gtest/gtest.h>

using List = std::vector<std::string>;

TEST(ArgumentBinder, OptionalArgumentsAreAbsentWhenMissingOrNull) {
  CommandArguments arguments = R"({"installPath":null,"files":null,"extra":1})";
  ArgumentBinder binder("start_download", arguments);
  EXPECT_EQ(binder.optional_text("installPath").value(), std::nullopt);
  EXPECT_EQ(binder.optional_text("serverType").value(), std::nullopt);
  EXPECT_EQ(binder.optional_list("files").value(), std::nullopt);
  EXPECT_EQ(binder.optional_list("other").value(), std::nullopt);
}

TEST(ArgumentBinder, NonObjectArgumentsLeaveOptionalArgumentsAbsent) {
  for (const char* body : {"[]", "null", "\"text\"", "3"}) {
    CommandArguments arguments = body;
    ArgumentBinder binder("verify_files", arguments);
    EXPECT_EQ(binder.optional_text("installPath").value(), std::nullopt) << body;
  }
}

TEST(ArgumentBinder, PresentValuesBindAsGiven) {
  CommandArguments arguments = R"({"installPath":"","serverType":"test","files":["b.tre","a.tre","b.tre"],"none":[]})";
  ArgumentBinder binder("start_download", arguments);
  EXPECT_EQ(binder.text("installPath").value(), "");
  EXPECT_EQ(binder.optional_text("serverType").value(), "test");
  EXPECT_EQ(binder.optional_list("files").value(), (List{"b.tre", "a.tre", "b.tre"}));
  EXPECT_EQ(binder.optional_list("none").value(), List{});
}

TEST(ArgumentBinder, KeysAreCaseSensitive) {
  CommandArguments arguments = R"({"InstallPath":"x"})";
  ArgumentBinder binder("run_winecfg", arguments);
  EXPECT_EQ(binder.text("installPath").error(),
            "invalid args `installPath` for command `run_winecfg`: command run_winecfg missing required key installPath");
}
