/*
 * Tests launcher_config_dir, which appends a fixed relative path to XDG_CONFIG_HOME when it is
 * absolute, otherwise to HOME/.config, and gives nothing when neither is usable. It rereads the
 * environment on every call and creates no directories.
 */
#include "game_files/config_dir.hpp"

#include <gtest/gtest.h>

#include "config_home.hpp"

TEST(LauncherConfigDir, FollowsXdgConfigHomeThenHomeOnEveryCall) {
  struct Case {
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    std::optional<std::string> expected;
  };
  // An empty or relative XDG_CONFIG_HOME falls back to HOME, and HOME must itself be absolute and
  // non-empty to be used.
  const Case cases[] = {
      {"/x/cfg", "/home/p", "/x/cfg/QuellmarVostrand/PelruneLauncher/config"},
      {std::nullopt, "/home/p", "/home/p/.config/QuellmarVostrand/PelruneLauncher/config"},
      {"", "/home/p", "/home/p/.config/QuellmarVostrand/PelruneLauncher/config"},
      {"relative/cfg", "/home/p", "/home/p/.config/QuellmarVostrand/PelruneLauncher/config"},
      {"/x/cfg", std::nullopt, "/x/cfg/QuellmarVostrand/PelruneLauncher/config"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"relative", "also/relative", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Each ScopedEnv sets the variable, or unsets it for nullopt, for this iteration only.
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
    ScopedEnv home("HOME", c.home);
    auto dir = launcher_config_dir();
    std::optional<std::string> got;
    if (dir) got = dir->string();
    EXPECT_EQ(got, c.expected) << testing::PrintToString(c.xdg_config_home) << " " << testing::PrintToString(c.home);
  }
}

TEST(LauncherConfigDir, ResolvingCreatesNothing) {
  TempConfigHome config_home;
  ASSERT_EQ(launcher_config_dir(), config_home.config_dir());
  // The home stays empty, so resolving created no folders.
  EXPECT_TRUE(std::filesystem::is_empty(config_home.home()));
}
