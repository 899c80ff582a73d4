// First run: the setup wizard installs the demo game into the folder the
// player picks, showing the download's progress, and Play starts it.
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "demo_install_test.hpp"
#include "utils/json_string.hpp"

namespace {

using nlohmann::json;

// The demo game's files that the launcher installs (its login configuration
// is written by the launcher, never downloaded).
const std::vector<std::string> installed_files = {"Pelrune.exe", "readme.txt", "user.cfg", "data/maps/harbour.map",
                                                  "data/sounds/bell.ogg"};

// Keeps every "File N of M" line the open dialog shows, however briefly.
std::string keep_progress_lines() {
  return "window.progressLines = new Set();\n"
         "new MutationObserver(() => {\n"
         "  const dialog = document.querySelector(" + json_string(open_dialog) + ");\n"
         "  for (const line of (dialog?.innerText ?? '').split('\\n'))\n"
         "    if (/^File \\d+ of \\d+$/.test(line.trim())) window.progressLines.add(line.trim());\n"
         "}).observe(document.body, { subtree: true, childList: true, characterData: true });\n"
         "return true;";
}

class FirstRunTest : public DemoInstallTest {};

TEST_F(FirstRunTest, SetupInstallsTheGameWithProgressAndPlayStartsIt) {
  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(button_in(dashboard, "Setup")));
  page.record_events("download-progress");
  page.record_events("verify-progress");

  ASSERT_NO_FATAL_FAILURE(complete_setup_wizard(page, keep_progress_lines()));
  page.save_screenshot("e2e-first-run.png");

  // The dialog showed the download's progress, and each file arrived whole, in order.
  const std::string of_all = " of " + std::to_string(installed_files.size());
  EXPECT_EQ(page.js("return [...window.progressLines].some((line) => line.endsWith(" + json_string(of_all) + "));"),
            "true")
      << page.js("return [...window.progressLines];");
  const json downloads = json::parse(page.recorded_events("download-progress"));
  std::vector<std::string> finished;
  for (const json& event : downloads) {
    EXPECT_EQ(event["total_files"], installed_files.size());
    if (event["bytes_downloaded"] == event["total_bytes"]) finished.push_back(event["file_name"]);
  }
  EXPECT_EQ(finished, installed_files);
  for (const std::string& file : installed_files)
    EXPECT_EQ(file_bytes(install_dir() / file), server.served_file(file)) << file;
  // Verified side by side, so in any order; the player's user.cfg is never checked.
  std::set<std::string> verified;
  for (const json& event : json::parse(page.recorded_events("verify-progress"))) verified.insert(event["file_name"]);
  EXPECT_EQ(verified,
            (std::set<std::string>{"Pelrune.exe", "readme.txt", "data/maps/harbour.map", "data/sounds/bell.ogg"}));

  ASSERT_TRUE(page.click(open_dialog, "Play"));
  const auto started_log = install_dir() / "demo-game-started.log";
  EXPECT_TRUE(page.eventually_here([&] {
    return std::filesystem::exists(started_log) || page.js("return " + text_in(toasts, "Failed") + ";") == "true";
  }));
  EXPECT_TRUE(std::filesystem::exists(started_log)) << "toasts: " << page.text(toasts);
}

}  // namespace
