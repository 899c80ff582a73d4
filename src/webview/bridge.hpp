// The IPC bridge of the main window: the page's `invoke` calls arrive on one
// message channel and are answered, exactly once each, by calling back into
// the page; events sent to the window reach the page's listeners in send
// order, from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app_context/app_context.hpp"
#include "app_context/page_origin.hpp"
#include "runtime/command_request.hpp"
#include "utils/result.hpp"
#include "webview/webview.hpp"

// Answers whether a framework command ("plugin:X|Y") may run for this window
// label and page origin; the error is the refusal text.
using AccessCheck = std::function<Status(std::string_view command, std::string_view window_label,
                                         const PageOrigin& origin)>;
// Runs a program command; false when no command has that name.
using CommandHandler = std::function<bool(CommandRequest request)>;

struct BridgeOptions {
  const AppConfig* config;     // the identity the app commands answer
  const WindowConfig* window;  // the window's label and configured options
  std::string local_scheme;    // pages on this scheme are our own
  std::string platform;        // the OS name the page reads
  AccessCheck check_access;
  CommandHandler run_command;
  AppHandle app;
};

class Bridge {
 public:
  // Installs the page globals and the channel on `webview`, which must
  // outlive the bridge.
  Bridge(Webview& webview, BridgeOptions options);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The handle that commands use to send events to this window.
  Window window_handle();

  struct State;

 private:
  std::shared_ptr<State> state_;
};
