/*
 * Helpers that drive a real MainWindow in tests. GTK starts once per process. spin_until pumps the
 * default main context until a condition holds or a minute passes, and run_js uses it to wait for
 * the JSON answer of an async call in the page. TestWindow opens the window over the test page and
 * waits for the first load before a test uses it.
 */
#include "window_harness.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <chrono>

void init_gtk_once() {
  // The static makes gtk_init_check run only on the first call; later calls reuse its result, so a
  // failed start fails every window test the same way.
  static const bool started = gtk_init_check(nullptr, nullptr);
  ASSERT_TRUE(started) << "no display: run window tests through with_display.sh";
}

bool spin_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Wakes the loop now and then, so a wait for what never comes still ends.
  const guint tick = g_timeout_add(100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      held = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return held;
}

std::string run_js(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool finished = false;
    std::string text;
  } outcome;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          out->text = std::string("exception: ") + (error ? error->message : "unknown");
          if (error) g_error_free(error);
        } else {
          // JavaScript undefined has no JSON form, so it is reported as the text "undefined".
          char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
          out->text = json ? json : "undefined";
          g_free(json);
          g_object_unref(value);
        }
        out->finished = true;
      },
      &outcome);
  if (!spin_until([&] { return outcome.finished; })) return "exception: no answer from the page";
  return outcome.text;
}

namespace {
AppContext test_page_context() {
  AppContextSource source = builtin_app_context_source();
  source.files = &test_page_files;
  return build_app_context(source);
}
}  // namespace

TestWindow::TestWindow(CommandHandler commands) : TestWindow(test_page_context(), std::move(commands)) {}

TestWindow::TestWindow(AppContext context, CommandHandler commands) : context_(std::move(context)) {
  init_gtk_once();
  window_ = std::make_unique<MainWindow>(context_, std::move(commands), MainWindowOptions{std::nullopt, true});
  window_->open();
  window_->webview().show();
  WebKitWebView* view = window_->webview().view();
  // A load that never settles only fails this expectation; the window is still constructed and
  // returned to the test.
  EXPECT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); }));
}

std::string same_json(const std::string& text) {
  auto value = nlohmann::json::parse(text, nullptr, false);
  // Text that does not parse, such as an "exception: ..." answer, is returned unchanged; dump()
  // writes object keys in sorted order.
  return value.is_discarded() ? text : value.dump();
}
