// Window "main" as the application context describes it: the embedded front
// end served on our own scheme, the IPC bridge, and the navigation rules that
// keep the bridge on our own pages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app_context/app_context.hpp"
#include "webview/bridge.hpp"
#include "webview/reload_limiter.hpp"
#include "webview/webview.hpp"

// The application's own origin: the embedded files are served under it.
inline constexpr std::string_view app_scheme = "launcher";
inline constexpr std::string_view app_origin = "launcher://localhost";

// The OS name the page reads from its OS global.
std::string_view platform_name();

struct MainWindowOptions {
  std::optional<WebsiteDataFolders> website_data;  // nothing: nothing is kept between runs
  bool console_to_stdout = false;
};

class MainWindow {
 public:
  // The context must outlive the window. Needs GTK initialised.
  MainWindow(const AppContext& context, CommandHandler commands, const MainWindowOptions& options);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Loads the configured start page.
  void open();
  Webview& webview() { return *webview_; }
  Bridge& bridge() { return *bridge_; }

 private:
  // Logs the end of the page's web process and loads the page again, within the limit.
  void recover_page(std::string_view reason);

  const AppContext& context_;
  std::unique_ptr<Webview> webview_;
  std::unique_ptr<Bridge> bridge_;
  ReloadLimiter reloads_;
};

// The framework's run step: starts GTK, opens window "main" on the start page
// and runs the event loop until the window is closed. `on_open` sees the
// window before the loop starts. Fails when GTK cannot start.
Status run_application(const AppContext& context, CommandHandler commands,
                       const std::function<void(MainWindow&)>& on_open = {});
