// How start-up ends: 0 after the window closes, 1 when the window cannot start.
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/startup.hpp"

namespace {

bool no_commands(CommandRequest) { return false; }

TEST(StartupTest, ClosingTheWindowEndsWithExitCode0) {
  // The threadsafe style runs the child by re-executing the test binary instead of forking a
  // process that GTK may already have threaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartupSeams seams;
  // The close is posted through the window's dispatcher rather than called directly inside
  // on_open.
  seams.on_open = [](MainWindow& window) { window.webview().dispatcher()([&window] { window.webview().close(); }); };
  EXPECT_EXIT(exit_now(run_launcher(no_commands, seams)), testing::ExitedWithCode(0), "");
}

TEST(StartupTest, NoDisplayEndsWithExitCode1AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With both display variables gone in the child, GTK has nothing to connect to; the pattern
  // requires the error line to start the output.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        exit_now(run_launcher(no_commands));
      },
      testing::ExitedWithCode(1), "^error while running the launcher application: GTK could not be initialised");
}

}  // namespace
