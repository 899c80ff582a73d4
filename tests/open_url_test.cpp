// open_url_in_browser: what it hands to the desktop, and what it refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "main/shell_commands.hpp"
#include "runtime/console.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace {

// A refused input and the reason expected both in the returned error and in the console's failure
// line.
struct RefusedCase {
  std::string url;
  std::string reason;
};

// Inputs with a leading dash, plain paths and schemes other than http and https share one reason;
// http or https with an empty host gets its own.
TEST(OpenUrlTest, AnythingButAnAbsoluteWebAddressIsRefusedUnopened) {
  const RefusedCase cases[] = {
      {"", "only absolute http and https URLs are opened"},
      {"-h", "only absolute http and https URLs are opened"},
      {"--help https://example.com/", "only absolute http and https URLs are opened"},
      {"/etc/passwd", "only absolute http and https URLs are opened"},
      {"file:///etc/passwd", "only absolute http and https URLs are opened"},
      {"javascript:alert(1)", "only absolute http and https URLs are opened"},
      {"mailto:team@example.com", "only absolute http and https URLs are opened"},
      {"http:no-host", "the URL names no host"},
      {"https:///path", "the URL names no host"},
  };
  for (const auto& c : cases) {
    // Captured anew for each case, so the console holds only that case's two lines.
    ConsoleCapture console;
    Status opened = open_url_in_browser(c.url);
    ASSERT_FALSE(opened) << c.url;
    EXPECT_EQ(opened.error(), "Failed to open URL: " + c.reason) << c.url;
    // The call line comes first, then a failure line carrying the same reason as the returned
    // error.
    EXPECT_EQ(console.out(), (std::vector<std::string>{"open_url_in_browser called with url: " + c.url,
                                                       "Failed to launch browser on Windows: " + c.reason}));
  }
}

// A desktop whose browser records the arguments it was started with.
class FakeBrowser {
 public:
  // dir_ is declared before the ScopedEnv members, so it is built first and its path is valid
  // here. The *_DIRS variables name a folder never created, so only the fake's desktop entry and
  // mimeapps.list choose the http and https handler.
  FakeBrowser()
      : data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
        data_dirs_("XDG_DATA_DIRS", (dir_.path() / "none").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
        config_dirs_("XDG_CONFIG_DIRS", (dir_.path() / "none").string()) {
    // Writes the argument count, then each argument on its own line, to a temporary file and
    // renames it, so the .args file only appears once complete.
    const auto script = dir_.write("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    // The owner may read, write and run it, which the desktop entry needs to start it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The %u field code hands the URL to Exec as a single argument.
    dir_.write("data/applications/fake-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Fake browser\nExec=" + script.string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    dir_.write("config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
               "x-scheme-handler/https=fake-browser.desktop\n");
    args_file_ = script.string() + ".args";
  }

  // The arguments of the browser's start, once it has written them.
  std::string arguments() const {
    // The browser starts on its own, so this polls up to 600 times at 50 ms, about 30 seconds, for
    // the file to appear.
    for (int attempt = 0; attempt < 600 && !std::filesystem::exists(args_file_); ++attempt)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(args_file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  TempDir dir_;
  ScopedEnv data_, data_dirs_, config_, config_dirs_;
  std::string args_file_;
};

TEST(OpenUrlTest, TheUrlReachesTheBrowserWholeAsOneArgument) {
  FakeBrowser browser;
  ConsoleCapture console;
  // The space, quotes, ampersand and pipe would be split or interpreted by a shell; they must
  // reach the browser unchanged.
  const std::string url = "https://example.com/launcher?file=a b&next=\"quoted\"|whoami";
  ASSERT_TRUE(open_url_in_browser(url));
  EXPECT_EQ(console.out(), (std::vector<std::string>{"open_url_in_browser called with url: " + url,
                                                     "Successfully launched browser on Windows"}));
  // The leading "1" is the argument count: the whole URL arrived as exactly one argument.
  EXPECT_EQ(browser.arguments(), "1\n" + url + "\n");
}

}  // namespace
