// open_url_in_browser: opens a web address in the player's browser.
#include <boost/url/parse.hpp>

#include "main/commands.hpp"
#include "main/console.hpp"
#include "main/default_handler.hpp"

namespace {

// Only absolute web addresses leave the launcher: a file path, a "-" option
// or another scheme would hand the desktop something other than a web page.
Status check_web_address(const std::string& url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) return fail("not an absolute URL: " + parsed.error().message());
  if (parsed->scheme_id() != boost::urls::scheme::http && parsed->scheme_id() != boost::urls::scheme::https)
    return fail("only http and https URLs are opened");
  if (!parsed->has_authority() || parsed->host().empty()) return fail("the URL names no host");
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
