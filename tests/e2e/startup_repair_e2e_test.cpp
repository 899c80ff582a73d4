// Start-up over an installed game: a damaged and a deleted file are found,
// downloaded again and verified before the card offers Play.
#include <nlohmann/json.hpp>

#include <string>

#include "demo_install_test.hpp"

namespace {

class StartupRepairTest : public DemoInstallTest {};

TEST_F(StartupRepairTest, DamagedAndDeletedFilesAreRepairedBeforePlay) {
  ASSERT_NO_FATAL_FAILURE(install_game("live"));
  const std::string damaged = "data/maps/harbour.map";
  const std::string deleted = "readme.txt";
  temp.write(install_dir().filename() / damaged, "damaged");
  std::filesystem::remove(install_dir() / deleted);

  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Play"))) << "card: " << page.text(dashboard);
  page.save_screenshot("e2e-repair.png");

  for (const std::string& file : {damaged, deleted})
    EXPECT_EQ(file_bytes(install_dir() / file), server.served_file(file)) << file;
  const auto state =
      nlohmann::json::parse(file_bytes(config_home.file("download_state.json")).value_or(""), nullptr, false);
  EXPECT_EQ(state.value("complete", false), true) << state.dump();
}

}  // namespace
