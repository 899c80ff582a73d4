// open_url_in_browser: opens a web address in the player's browser.
#include <string_view>

#include "main/shell_commands.hpp"
#include "runtime/console.hpp"
#include "platform/default_handler.hpp"
#include "utils/ascii_case.hpp"

namespace {

// Only absolute web addresses leave the launcher: a file path, a "-" option
// or another scheme would hand the desktop something other than a web page.
// The rest of the URL is passed on unchanged, spaces and quotes included.
Status check_web_address(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos ||
      !(equals_ignoring_ascii_case(url.substr(0, colon), "http") ||
        equals_ignoring_ascii_case(url.substr(0, colon), "https")))
    return fail("only absolute http and https URLs are opened");
  const std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//") || rest.size() == 2 || rest.find_first_of("/?#", 2) == 2)
    return fail("the URL names no host");
  return success();
}

}  // namespace

Status open_url_in_browser(const std::string& url) {
  print_stdout("open_url_in_browser called with url: " + url);
  Status started = check_web_address(url);
  if (started) started = launch_default_handler(url);
  if (!started) {
    print_stdout("Failed to launch browser on Windows: " + started.error());
    return fail("Failed to open URL: " + started.error());
  }
  print_stdout("Successfully launched browser on Windows");
  return success();
}
