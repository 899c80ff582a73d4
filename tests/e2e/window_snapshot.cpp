/*
 * Captures the visible part of a web view as a PNG. It starts the engine's asynchronous snapshot,
 * spins the main loop until the callback has stored the cairo surface, then writes the surface to
 * the file and frees it. save_screenshot places the file in the build's screenshot folder and
 * reports a failure as a non-fatal test failure.
 */
#include "window_snapshot.hpp"

#include <cairo.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "window_harness.hpp"

bool save_view_snapshot(WebKitWebView* view, const std::filesystem::path& file) {
  struct Snapshot {
    bool finished = false;
    cairo_surface_t* surface = nullptr;
  } snapshot;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Snapshot*>(data);
        out->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        out->finished = true;
      },
      &snapshot);
  // A timeout and a null surface both give false, and in neither case is there a surface to
  // destroy.
  if (!spin_until([&] { return snapshot.finished; }) || !snapshot.surface) return false;
  const bool written = cairo_surface_write_to_png(snapshot.surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(snapshot.surface);
  return written;
}

void save_screenshot(WebKitWebView* view, std::string_view name) {
  const std::filesystem::path file = std::filesystem::path(SCREENSHOT_DIR) / name;
  EXPECT_TRUE(save_view_snapshot(view, file)) << file;
}
