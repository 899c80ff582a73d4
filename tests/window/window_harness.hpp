// Drives a real window in tests: spins the GTK main loop and runs probes in
// the page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app_context/app_context.hpp"
#include "webview/main_window.hpp"

// The embedded test page: a module script, a stylesheet, a dynamic import and
// an image with the extension ".avo".
extern const EmbeddedFileTable test_page_files;

void init_gtk_once();

// Runs the main loop until `done` holds; false if it never did (a safety cap,
// so a broken engine fails the test instead of hanging it).
bool spin_until(const std::function<bool()>& done);

// Runs `body` as an async function in the page and returns its result as JSON
// text, or "exception: <message>".
std::string run_js(WebKitWebView* view, const std::string& body);

// JSON text with its object keys in one order, so answers compare as values.
std::string same_json(const std::string& text);

// Window "main" over the test page, or over the page of `context`, loaded
// and ready.
class TestWindow {
 public:
  explicit TestWindow(CommandHandler commands);
  TestWindow(AppContext context, CommandHandler commands);
  MainWindow& main() { return *window_; }
  // run_js, with the answer in the form of same_json.
  std::string js(const std::string& body) { return same_json(run_js(window_->webview().view(), body)); }

 private:
  AppContext context_;
  std::unique_ptr<MainWindow> window_;
};
