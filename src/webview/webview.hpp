// A small desktop webview: one native window hosting the embedded browser
// engine. The core offers what the launcher needs of it: serve a URI scheme,
// bind a message channel, inject a script at document start, evaluate script,
// and hand work to the UI thread. The GTK backend is webview_gtk.cpp.
//
// Every method must be called on the main (GTK) thread; only the handle that
// dispatcher() returns may be used from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_context/window_icon.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

// Where the engine keeps what it remembers between runs.
struct WebsiteDataFolders {
  std::string data;
  std::string cache;
};

struct WebviewOptions {
  std::string title;
  int width = 800;
  int height = 600;
  bool resizable = true;
  bool devtools = false;
  std::optional<WindowIcon> icon;
  std::optional<WebsiteDataFolders> website_data;  // nothing: nothing is kept between runs
  bool console_to_stdout = false;  // the page's console lines, for checks
};

struct SchemeReply {
  int status = 200;
  std::string_view mime;
  std::vector<std::uint8_t> body;
};
// Answers one request of the served scheme by its (still percent-encoded) path.
using SchemeHandler = std::function<SchemeReply(std::string_view path)>;

// A message the page posted on a bound channel: its JSON text, and the URI
// that the top frame showed when it arrived.
using ChannelHandler = std::function<void(std::string json, std::string page_uri)>;

enum class NavigationKind { main_frame, new_window };
// Decides a navigation before it happens: true lets it go on.
using NavigationPolicy = std::function<bool(std::string_view uri, NavigationKind kind)>;

class Webview {
 public:
  explicit Webview(const WebviewOptions& options);  // needs GTK initialised
  ~Webview();
  Webview(const Webview&) = delete;
  Webview& operator=(const Webview&) = delete;

  // Serves `scheme` as a secure, CORS-enabled origin of its own.
  void serve_scheme(const std::string& scheme, SchemeHandler handler);
  // `window.webkit.messageHandlers.<channel>.postMessage(value)` reaches `handler`.
  void bind(const std::string& channel, ChannelHandler handler);
  // Runs `source` in the top frame of every page before the page's own scripts.
  void add_document_start_script(const std::string& source);
  void set_navigation_policy(NavigationPolicy policy);
  // Called when the top frame commits to a new page.
  void on_page_committed(std::function<void(const std::string& uri)> callback);
  // Called when the page's web process ends (a crash, memory pressure), with
  // how it ended in words ("crashed"); the window stays blank until a page is
  // loaded again.
  void on_web_process_ended(std::function<void(std::string_view reason)> callback);

  void evaluate(const std::string& script);
  // A handle that runs tasks on the main thread, in posting order. It may be
  // called from any thread, also after the webview is gone; tasks posted then
  // are dropped unrun.
  using Dispatcher = std::function<void(std::function<void()> task)>;
  Dispatcher dispatcher() const;

  void navigate(const std::string& uri);
  void show();
  // Runs the event loop until the window is closed.
  void run();
  void close();

  std::string uri() const;
  GtkWindow* window() const;
  WebKitWebView* view() const;

  struct Backend;

 private:
  std::unique_ptr<Backend> backend_;
};
