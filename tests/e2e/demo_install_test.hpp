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
#include "utils/json_string.hpp"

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
  // Goes through the setup wizard from the dashboard's Setup button until it
  // reports "Setup Complete!", picking install_dir(); `before_install` is the
  // body of a page function that runs just before the download starts.
  void complete_setup_wizard(LauncherWindow& page, const std::string& before_install = "return true;") {
    ASSERT_TRUE(page.click(dashboard, "Setup"));
    ASSERT_TRUE(page.eventually(text_in(open_dialog, "Confirm Ownership")));
    EXPECT_FALSE(page.click(open_dialog, "Next")) << "Next goes on before the ownership is confirmed";
    page.js("document.getElementById('terms').click(); return null;");
    ASSERT_TRUE(page.click(open_dialog, "Next"));

    ASSERT_TRUE(page.eventually(text_in(open_dialog, "Select Installation Path")));
    ASSERT_TRUE(page.click(open_dialog, "Browse..."));
    ASSERT_TRUE(page.eventually("document.getElementById('install-path')?.value === " +
                                json_string(install_dir().string())));
    ASSERT_EQ(page.js(before_install), "true");
    ASSERT_TRUE(page.click(open_dialog, "Next"));
    ASSERT_TRUE(page.eventually(text_in(open_dialog, "Setup Complete!"))) << "toasts: " << page.text(toasts);
  }

  TempConfigHome config_home;
  TempDir temp;
  DemoServer server;
  std::unique_ptr<LauncherWindow> launcher;
};
