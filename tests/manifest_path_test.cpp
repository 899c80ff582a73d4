/*
 * Checks that is_safe_manifest_path refuses any path able to leave the install folder and keeps
 * ordinary relative ones, and that install_file_path joins only the paths it keeps.
 */
#include "game_files/manifest_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(ManifestPath, RefusesPathsThatLeaveTheInstallDirectory) {
  // Either slash kind separates components, and roots, drive prefixes, ".." components and NUL
  // bytes are refused; the s suffix keeps each NUL inside the std::string.
  const std::string refused[] = {
      "/etc/passwd",    "\\Windows\\win.ini", "//server/share/x", "\\\\server\\share\\x",
      "C:/Windows/x",   "c:relative",         "..",               "../outside",
      "data/../../x",   "data\\..\\..\\x",    "data/..",          "a\\b/../c",
      "ok\0/../x"s,     "file\0"s,
  };
  for (const auto& path : refused) EXPECT_FALSE(is_safe_manifest_path(path)) << path;
}

TEST(ManifestPath, KeepsOrdinaryRelativePaths) {
  // Dots matter only as a whole ".." component, so "..hidden", "a..b" and "dir/..." pass, and
  // "1:2" is not taken as a drive.
  const std::string kept[] = {"Pelrune.exe", "data/maps/a.pak", "data\\maps\\a.pak", "./user.cfg",
                              "..hidden",    "a..b/c",          "dir/...",          "1:2"};
  for (const auto& path : kept) EXPECT_TRUE(is_safe_manifest_path(path)) << path;
}

TEST(ManifestPath, JoinsOnlySafePaths) {
  EXPECT_EQ(install_file_path("/games/p", "data/a.pak"), std::filesystem::path("/games/p/data/a.pak"));
  EXPECT_EQ(install_file_path("", "a.pak"), std::filesystem::path("a.pak"));
  EXPECT_EQ(install_file_path("/games/p", "/etc/passwd"), std::nullopt);
}

}  // namespace
