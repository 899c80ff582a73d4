// "Reset All Game Data" in the settings dialog removes the install state and
// the server configuration; the built-in defaults that take its place still
// lead Setup to the game's servers. Through the reset and the new Setup, the
// status card and the settings dialog name the server Setup installs from.
#include <nlohmann/json.hpp>

#include <string>

#include "demo_install_test.hpp"
#include "utils/json_string.hpp"

namespace {

using nlohmann::json;

// A page expression: the settings dialog's server select shows `server_type`.
std::string server_selected(const std::string& server_type) {
  return "document.getElementById('server')?.value === " + json_string(server_type);
}

class ResetTest : public DemoInstallTest {
 protected:
  // The status card and, once the settings dialog has been opened and read,
  // the select name `server_type`'s server; the dialog is closed again.
  void expect_server_named(LauncherWindow& page, const std::string& server_type, const std::string& shown_name) {
    EXPECT_TRUE(page.eventually(text_in(dashboard, shown_name + ": Online"))) << "card: " << page.text(dashboard);
    ASSERT_TRUE(page.open_settings());
    EXPECT_TRUE(page.eventually(server_selected(server_type)))
        << "select: " << page.js("return document.getElementById('server')?.value;");
    ASSERT_TRUE(page.click(open_dialog, "Cancel"));
  }
};

TEST_F(ResetTest, SetupAfterAResetInstallsFromTheBuiltInServers) {
  ASSERT_NO_FATAL_FAILURE(install_game("development"));

  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Play")));
  ASSERT_NO_FATAL_FAILURE(expect_server_named(page, "development", "Development Server"));
  ASSERT_TRUE(page.open_settings());
  ASSERT_TRUE(page.click(open_dialog, "Reset All Game Data"));
  ASSERT_TRUE(page.eventually(text_in(toasts, "Game Data Reset"))) << "toasts: " << page.text(toasts);
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Setup"))) << "card: " << page.text(dashboard);
  // Without an install state Setup takes "live".
  ASSERT_NO_FATAL_FAILURE(expect_server_named(page, "live", "Live Server"));
  // Setup has to fetch this file again.
  std::filesystem::remove(install_dir() / "readme.txt");

  ASSERT_NO_FATAL_FAILURE(complete_setup_wizard(page));
  EXPECT_EQ(file_bytes(install_dir() / "readme.txt"), server.served_file("readme.txt"));
  // The defaults written in place of the removed file are the demo server's configuration.
  EXPECT_EQ(json::parse(file_bytes(config_home.file("server_config.json")).value_or("null")),
            json::parse(file_bytes(server.server_config()).value_or("")));
  const auto state = json::parse(file_bytes(config_home.file("download_state.json")).value_or(""), nullptr, false);
  EXPECT_EQ(state.value("server_type", ""), "live") << state.dump();

  // Closed by a click beside it, the wizard leaves the page as Setup left it.
  page.js("document.querySelector(" + json_string(open_dialog) + ").click(); return null;");
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Play"))) << "card: " << page.text(dashboard);
  ASSERT_NO_FATAL_FAILURE(expect_server_named(page, "live", "Live Server"));

  // Choosing the server installed from before the reset switches to it again.
  ASSERT_TRUE(page.open_settings());
  ASSERT_TRUE(page.eventually(server_selected("live")));
  ASSERT_TRUE(page.choose_server("development"));
  EXPECT_TRUE(page.eventually(text_in(toasts, "Files Verified"))) << "toasts: " << page.text(toasts);
  EXPECT_TRUE(page.eventually(text_in(dashboard, "Development Server: Online"))) << "card: " << page.text(dashboard);
}

}  // namespace
