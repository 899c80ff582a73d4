// Where the engine keeps its web data: the application's folders in the data
// and cache folders of the freedesktop layout, read from the environment on
// every call.
#include "webview/website_data_folders.hpp"

#include <gtest/gtest.h>

#include "scoped_env.hpp"

namespace {

TEST(WebsiteDataFoldersTest, DataAndCacheFollowTheirOwnFolderVariablesThenHome) {
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> xdg_cache_home;
    std::optional<std::pair<std::string, std::string>> expected;  // data, cache
  };
  const Case cases[] = {
      {"/home/p", std::nullopt, std::nullopt, {{"/home/p/.local/share/app.id", "/home/p/.cache/app.id"}}},
      {"/home/p", "rel/data", "/x/cache", {{"/home/p/.local/share/app.id", "/x/cache/app.id"}}},
      {"/home/p", "/x/data", "", {{"/x/data/app.id", "/home/p/.cache/app.id"}}},
      {std::nullopt, "/x/data", "/x/cache", {{"/x/data/app.id", "/x/cache/app.id"}}},
      // Both folders or none: a cache of the engine's own choosing would
      // land outside the layout.
      {std::nullopt, "/x/data", std::nullopt, std::nullopt},
      {"", std::nullopt, "/x/cache", std::nullopt},
      {"home", "rel/data", "rel/cache", std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv home("HOME", c.home);
    ScopedEnv data("XDG_DATA_HOME", c.xdg_data_home);
    ScopedEnv cache("XDG_CACHE_HOME", c.xdg_cache_home);
    std::optional<std::pair<std::string, std::string>> got;
    if (auto folders = website_data_folders("app.id")) got.emplace(folders->data, folders->cache);
    EXPECT_EQ(got, c.expected) << testing::PrintToString(c.home) << " " << testing::PrintToString(c.xdg_data_home)
                               << " " << testing::PrintToString(c.xdg_cache_home);
  }
}

}  // namespace
