// The launcher as a player gets it, in a window driven by a test: the real
// application context and embedded front end, the real commands, and a folder
// picker that the test answers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "window_harness.hpp"

class LauncherWindow {
 public:
  // Opens window "main" and waits until the page has loaded; the folder
  // picker answers `picked_folder`.
  explicit LauncherWindow(std::filesystem::path picked_folder);

  WebKitWebView* view() { return window_.main().webview().view(); }
  GtkWindow* gtk_window() { return window_.main().webview().window(); }

  // Runs `body` as an async function in the page; its result as JSON text.
  std::string js(const std::string& body) { return window_.js(body); }
  // Waits until the JavaScript expression `condition` holds in the page;
  // false when it never did within a generous cap.
  bool eventually(const std::string& condition);
  // Waits until `done` holds, keeping the window and its page running.
  bool eventually_here(const std::function<bool()>& done);
  // The text that the element `selector` shows; empty when there is none.
  std::string text(std::string_view selector);
  // Clicks the enabled button labelled `label` inside the element that
  // `scope` selects; false when there is none.
  bool click(std::string_view scope, std::string_view label);
  // Opens the settings dialog from the header and waits until it has loaded
  // the chosen server; false when it never did.
  bool open_settings();
  // Chooses `server_type` in the open settings dialog's server select as the
  // player does (React sees the change event); true when the select then
  // shows it.
  bool choose_server(std::string_view server_type);
  // From now on, keeps the payload of every `event` sent to the page.
  void record_events(std::string_view event);
  // The payloads kept so far, as a JSON array.
  std::string recorded_events(std::string_view event);
  // Saves what the window shows as <build folder>/<name>.
  void save_screenshot(std::string_view name);

 private:
  TestWindow window_;
};

// Page expressions for eventually(): the text of the element `selector`
// contains `text`; the enabled button labelled `label` is inside it.
std::string text_in(std::string_view selector, std::string_view text);
std::string button_in(std::string_view selector, std::string_view label);

// Selectors of the page's parts: the dashboard (the game card and the status
// card), the open dialog, the toasts.
inline constexpr std::string_view dashboard = "main";
inline constexpr std::string_view open_dialog = "div.fixed.inset-0.z-50";
inline constexpr std::string_view toasts = "ol";
