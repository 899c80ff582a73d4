// Switching to the "test" server in the settings dialog: the launcher
// verifies the install against that server's manifest, downloads only what
// it lacks, and the status card reports that server.
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "demo_install_test.hpp"

namespace {

using nlohmann::json;

class ServerSwitchTest : public DemoInstallTest {};

TEST_F(ServerSwitchTest, TestServerFilesAreDownloadedAndItsStatusShown) {
  ASSERT_NO_FATAL_FAILURE(install_game("live"));
  const std::string test_only = "data/test_notes.txt";
  ASSERT_FALSE(std::filesystem::exists(install_dir() / test_only));

  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Play")));
  ASSERT_TRUE(page.eventually(text_in(dashboard, "Live Server: Online")));
  ASSERT_TRUE(page.open_settings());
  page.record_events("download-progress");

  ASSERT_TRUE(page.choose_server("test"));
  ASSERT_TRUE(page.eventually(text_in(toasts, "Server Switch Complete"))) << "toasts: " << page.text(toasts);
  ASSERT_TRUE(page.eventually(text_in(dashboard, "Test Server: Online"))) << "card: " << page.text(dashboard);
  page.save_screenshot("e2e-settings.png");

  EXPECT_EQ(file_bytes(install_dir() / test_only), server.served_file(test_only));
  std::set<std::string> downloaded;
  for (const json& event : json::parse(page.recorded_events("download-progress")))
    downloaded.insert(event["file_name"]);
  EXPECT_EQ(downloaded, std::set<std::string>{test_only});
  const auto state = json::parse(file_bytes(config_home.file("download_state.json")).value_or(""), nullptr, false);
  EXPECT_EQ(state.value("server_type", ""), "test") << state.dump();
}

}  // namespace
