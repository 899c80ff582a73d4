// The launcher's start-up once crash reporting is set up: the context built on
// a thread of its own, then window "main" and its event loop.
#pragma once

#include <functional>

#include "app_context/app_context.hpp"
#include "webview/main_window.hpp"

struct StartupSeams {
  std::function<AppContext()> build_context = [] { return build_app_context(); };
  std::function<void(MainWindow&)> on_open;  // sees the window before the loop runs
};

// Runs the launcher to its end and returns the exit code: 0 after the window
// closed, 1 when the window could not start, 101 when the context could not
// be built.
int run_launcher(CommandHandler commands, const StartupSeams& seams = {});

// Ends the process at once with `code`, after flushing standard output and
// error; worker threads may still be running, so static destructors are skipped.
[[noreturn]] void exit_now(int code);
