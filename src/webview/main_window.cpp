/*
 * Builds the launcher's main window. The constructor creates the Webview from the first configured
 * window, serves the embedded assets on the app scheme and installs the navigation policy and
 * crash recovery. It then gives the Bridge an access check, the commands and a way to show the
 * folder picker. open loads the start page, and recover_page calls it again after the web process
 * ends, at most reloads_per_minute times a minute. run_application initialises GTK, builds and
 * opens the window, and runs the event loop.
 */
#include "webview/main_window.hpp"

#include <gtk/gtk.h>

#include "platform/default_handler.hpp"
#include "runtime/console.hpp"
#include "webview/folder_picker.hpp"
#include "webview/website_data_folders.hpp"

namespace {

// A page that keeps crashing is reloaded this often at most.
constexpr std::size_t reloads_per_minute = 3;

bool is_own_page(std::string_view uri) {
  return uri.starts_with(app_origin) && (uri.size() == app_origin.size() || uri[app_origin.size()] == '/');
}

bool has_scheme(std::string_view uri, std::initializer_list<std::string_view> schemes) {
  for (auto scheme : schemes)
    if (uri.size() > scheme.size() && uri.starts_with(scheme) && uri[scheme.size()] == ':') return true;
  return false;
}

// The main window shows only our own pages, so the bridge never serves
// another origin. Web links leave for the browser instead; window.open with
// no address makes the diagnostics report's window.
bool allow_navigation(std::string_view uri, NavigationKind kind) {
  if (is_own_page(uri)) return true;
  if (kind == NavigationKind::new_window) {
    if (uri.empty() || uri == "about:blank") return true;
    // In a new window, mail and phone links also go to the default handler. The handler's result
    // is ignored, and the window is refused in every case.
    if (has_scheme(uri, {"http", "https", "mailto", "tel"})) (void)launch_default_handler(std::string(uri));
    return false;
  }
  // An ordinary navigation away from our pages sends only web links to the handler; any other
  // scheme is simply refused.
  if (has_scheme(uri, {"http", "https"})) (void)launch_default_handler(std::string(uri));
  return false;
}

// A missing file answers 404 and any other serve error answers 400, each with the error text as a
// plain-text body.
SchemeReply serve_embedded(const EmbeddedAssets& assets, std::string_view path) {
  auto served = assets.serve(path);
  if (!served) {
    const ServeError& error = served.error();
    return SchemeReply{error.kind == ServeError::not_found ? 404 : 400, "text/plain",
                       std::vector<std::uint8_t>(error.text.begin(), error.text.end())};
  }
  return SchemeReply{200, served.value().mime, std::move(served.value().bytes)};
}

std::string start_uri(const std::string& url) {
  // The start page is the origin's root, so the page sees the path "/".
  return std::string(app_origin) + "/" + (url == "index.html" ? "" : url);
}

}  // namespace

// Any other target fails to compile here, so the OS name is always "linux".
std::string_view platform_name() {
#if defined(__linux__)
  return "linux";
#else
#error "the launcher window is built for Linux"
#endif
}

MainWindow::MainWindow(const AppContext& context, CommandHandler commands, const MainWindowOptions& options)
    : context_(context), reloads_(reloads_per_minute, std::chrono::minutes(1)) {
  // Expects at least one configured window; only the first one is used.
  const WindowConfig& config = context.config.windows.front();
  webview_ = std::make_unique<Webview>(WebviewOptions{config.title, static_cast<int>(config.width),
                                                      static_cast<int>(config.height), config.resizable,
                                                      config.devtools, context.icon, options.website_data,
                                                      options.console_to_stdout});
  // The handler keeps a reference to context.assets, which is one reason the context must outlive
  // the window.
  webview_->serve_scheme(std::string(app_scheme),
                         [&assets = context.assets](std::string_view path) { return serve_embedded(assets, path); });
  webview_->set_navigation_policy(allow_navigation);
  // Every reported end of the web process goes through recover_page and its reload limit.
  webview_->on_web_process_ended([this](std::string_view reason) { recover_page(reason); });

  // A folder request is posted through the webview's dispatcher, so show_folder_picker runs on the
  // main thread as it requires.
  AppHandle app{[dispatch = webview_->dispatcher(), window = webview_->window()](FolderPickedCallback on_picked) {
    // Dropped unrun once the window is gone, which ends the caller's wait.
    dispatch([window, on_picked = std::move(on_picked)]() mutable { show_folder_picker(window, std::move(on_picked)); });
  }};
  // bridge_ is declared after webview_, so it is destroyed first, while the Webview it was given
  // still exists.
  bridge_ = std::make_unique<Bridge>(
      *webview_, BridgeOptions{&context.config, &config, std::string(app_scheme), std::string(platform_name()),
                               [&access = context.access](std::string_view command, std::string_view label,
                                                          const PageOrigin& origin) {
                                 // Each call is allowed or refused by context.access, based on the
                                 // command, the window label and the page's origin.
                                 return access.check(command, label, origin);
                               },
                               std::move(commands), std::move(app)});
}

void MainWindow::open() { webview_->navigate(start_uri(context_.config.windows.front().url)); }

void MainWindow::recover_page(std::string_view reason) {
  const std::string ended = "window: the page's web process " + std::string(reason);
  // Once the limit is reached, the page is not reloaded again; the end is only logged.
  if (!reloads_.allow()) {
    print_stderr(ended + "; not loading the page again, as it was loaded " + std::to_string(reloads_per_minute) +
                 " times within the last minute");
    return;
  }
  print_stderr(ended + "; loading the page again");
  // Reloading goes through open, so the start page is loaded, not the page that was last shown.
  open();
}

Status run_application(const AppContext& context, CommandHandler commands,
                       const std::function<void(MainWindow&)>& on_open) {
  // Fails before any window exists, for example when there is no display.
  if (!gtk_init_check(nullptr, nullptr)) return fail("GTK could not be initialised (no display?)");
  // Website data is kept in folders named by the application identifier; console output is not
  // copied to stdout.
  MainWindowOptions options{website_data_folders(context.config.identifier), false};

  MainWindow window(context, std::move(commands), options);
  window.open();
  if (on_open) on_open(window);
  // run blocks until the window is closed; success is returned after that.
  window.webview().run();
  return success();
}
