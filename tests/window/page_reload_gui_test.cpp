// A page whose web process ends comes back, but not in an endless loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "runtime/console.hpp"
#include "window_harness.hpp"

namespace {

// Ends the page's web process from the test and watches the page come back. The window reloads the
// page after each ending, up to three loads within a minute, then stops and says so on the error
// console. A load-changed handler counts committed loads into a global that each round waits on.
bool no_commands(CommandRequest) { return false; }

int commits = 0;
// Only WEBKIT_LOAD_COMMITTED adds one, so the other events of the same load don't count again.
void count_commit(WebKitWebView*, WebKitLoadEvent event, gpointer) { commits += event == WEBKIT_LOAD_COMMITTED; }

TEST(PageReload, AnEndedWebProcessReloadsThePageThreeTimesAMinute) {
  ConsoleCapture console;
  TestWindow window{no_commands};
  WebKitWebView* view = window.main().webview().view();
  g_signal_connect(view, "load-changed", G_CALLBACK(count_commit), nullptr);

  // commits reaching the round's number means that round's reload has committed.
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(window.js("window.before = true; return window.before;"), "true");
    webkit_web_view_terminate_web_process(view);
    // Waiting for loading to end as well lets the next script run in the finished page.
    ASSERT_TRUE(spin_until([&] { return commits == round && !webkit_web_view_is_loading(view); })) << round;
    // A fresh page: the mark is gone, and the bridge answers again.
    EXPECT_EQ(window.js("return window.before === undefined;"), "true");
    EXPECT_EQ(window.js("return await window.__LAUNCHER_IPC__.invoke('plugin:app|version');"), "\"0.1.110\"");
    EXPECT_EQ(window.main().webview().uri(), "launcher://localhost/");
  }
  EXPECT_EQ(commits, 3);

  // A fourth ending inside the same minute must not bring the page back.
  webkit_web_view_terminate_web_process(view);
  // Two quiet seconds: no reload comes.
  const gint64 quiet_until = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  // The condition only turns true once the time has passed, so this just runs the main loop for
  // two seconds, giving any reload its chance.
  spin_until([&] { return g_get_monotonic_time() > quiet_until; });
  EXPECT_EQ(commits, 3);
  EXPECT_THAT(console.err(),
              testing::ElementsAre("window: the page's web process ended on request; loading the page again",
                                   "window: the page's web process ended on request; loading the page again",
                                   "window: the page's web process ended on request; loading the page again",
                                   "window: the page's web process ended on request; not loading the page again, as "
                                   "it was loaded 3 times within the last minute"));
}

}  // namespace
