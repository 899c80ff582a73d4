// The settings dialog's manifest diagnostics open their report in a window
// of its own, and a newer launcher build on the update server is announced.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <string>

#include "demo_install_test.hpp"
#include "window_harness.hpp"
#include "window_snapshot.hpp"

namespace {

// The web view of a shown top-level window other than `main`, or nullptr.
WebKitWebView* other_window_view(GtkWindow* main) {
  // Walks the toplevel windows, skipping `main`, anything that is not a GtkWindow, and hidden
  // windows, and stops at the first window whose child is a web view.
  WebKitWebView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item && !found; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (window == GTK_WIDGET(main) || !GTK_IS_WINDOW(window) || !gtk_widget_get_visible(window)) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
  }
  // Frees the list itself; the windows it names are not released here.
  g_list_free(windows);
  return found;
}

class DiagnosticsAndUpdateTest : public DemoInstallTest {};

TEST_F(DiagnosticsAndUpdateTest, NewerBuildIsAnnouncedAndTheReportOpensInItsOwnWindow) {
  LauncherWindow& page = open_launcher();
  ASSERT_TRUE(page.eventually(text_in(toasts, "New Launcher Version Available"))) << "toasts: " << page.text(toasts);
  EXPECT_TRUE(page.eventually(text_in(toasts, "Version 9.0.1 is available.") + " && " +
                              button_in(toasts, "Download here")))
      << "toasts: " << page.text(toasts);
  page.save_screenshot("e2e-update-toast.png");

  ASSERT_TRUE(page.open_settings());
  ASSERT_TRUE(page.click(open_dialog, "Test Manifest Access"));
  WebKitWebView* report = nullptr;
  // The report lives in its own web view, out of reach of page.js, so the wait polls from C++ and
  // keeps the found view in `report`.
  ASSERT_TRUE(page.eventually_here([&] { return (report = other_window_view(page.gtk_window())) != nullptr; }));
  ASSERT_TRUE(page.eventually_here(
      [&] { return run_js(report, "return document.body?.innerText ?? '';").find("REPORT") != std::string::npos; }));
  save_screenshot(report, "e2e-diagnostics.png");

  // Parsed with exceptions off, so unreadable output becomes a discarded value that the is_object
  // check below reports.
  const auto shown = nlohmann::json::parse(
      run_js(report, "return { title: document.title, text: document.body.innerText, "
                     "coloured: document.querySelector('span.success')?.textContent ?? null, "
                     "bridge: typeof window.__LAUNCHER_IPC__ };"),
      nullptr, false);
  ASSERT_TRUE(shown.is_object()) << shown.dump();
  EXPECT_EQ(shown["title"], "Manifest Diagnostics Report");
  // value() gives an empty text when the key is missing, so the checks below fail with a message.
  const std::string text = shown.value("text", "");
  EXPECT_TRUE(text.starts_with("MANIFEST ACCESS DIAGNOSTIC REPORT")) << text;
  // Each line is searched for anywhere in the text, so the order of the lines in the report is not
  // checked.
  for (const char* line : {"Server Type: live", "HTTP Status: 200 OK",
                           "SUCCESS: Manifest downloaded and parsed successfully!", "Files in manifest: 6"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " is missing from:\n" << text;
  EXPECT_EQ(shown["coloured"], "SUCCESS");
  EXPECT_EQ(shown["bridge"], "undefined") << "the report window must not reach the launcher's commands";
}

}  // namespace
