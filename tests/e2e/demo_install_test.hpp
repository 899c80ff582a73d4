// What every end-to-end test starts from: a fresh configuration folder that
// points every server type at the demo server, and an empty folder to install
// the game into.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config_home.hpp"
#include "demo_server.hpp"
#include "file_bytes.hpp"
#include "launcher_window.hpp"
#include "game_files/commands.hpp"
#include "temp_dir.hpp"

class DemoInstallTest : public ::testing::Test {
 protected:
  DemoInstallTest() {
    config_home.write("server_config.json", file_bytes(server.server_config()).value_or(""));
    std::filesystem::create_directories(install_dir());
  }

  std::filesystem::path install_dir() const { return temp.path() / "game"; }
  // Installs the server type's files through the download command, as an
  // earlier run of the launcher would have.
  void install_game(const std::string& server_type) {
    const Status installed = start_download_for_specific_server(Window{}, install_dir().string(), std::nullopt,
                                                                 server_type);
    ASSERT_TRUE(installed) << installed.error();
  }
  // Opens the launcher's window; its folder picker answers install_dir().
  LauncherWindow& open_launcher() {
    launcher = std::make_unique<LauncherWindow>(install_dir());
    return *launcher;
  }

  TempConfigHome config_home;
  TempDir temp;
  DemoServer server;
  std::unique_ptr<LauncherWindow> launcher;
};
