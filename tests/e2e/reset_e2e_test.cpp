// "Reset All Game Data" in the settings dialog removes the install state and
// the server configuration; the built-in defaults that take its place still
// lead Setup to the game's servers.
#include <nlohmann/json.hpp>

#include "demo_install_test.hpp"

namespace {

using nlohmann::json;

class ResetTest : public DemoInstallTest {};

TEST_F(ResetTest, SetupAfterAResetInstallsFromTheBuiltInServers) {
  ASSERT_NO_FATAL_FAILURE(install_game("live"));

  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Play")));
  ASSERT_TRUE(page.open_settings());
  ASSERT_TRUE(page.click(open_dialog, "Reset All Game Data"));
  ASSERT_TRUE(page.eventually(text_in(toasts, "Game Data Reset"))) << "toasts: " << page.text(toasts);
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Setup"))) << "card: " << page.text(dashboard);
  // Setup has to fetch this file again.
  std::filesystem::remove(install_dir() / "readme.txt");

  ASSERT_NO_FATAL_FAILURE(complete_setup_wizard(page));
  EXPECT_EQ(file_bytes(install_dir() / "readme.txt"), server.served_file("readme.txt"));
  // The defaults written in place of the removed file are the demo server's configuration.
  EXPECT_EQ(json::parse(file_bytes(config_home.file("server_config.json")).value_or("null")),
            json::parse(file_bytes(server.server_config()).value_or("")));
}

}  // namespace
