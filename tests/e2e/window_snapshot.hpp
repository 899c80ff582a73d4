// PNGs of what a web view shows, kept in the build folder.
#pragma once

#include <filesystem>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;

// Writes the view's visible part to `file`; false when the engine gave no
// snapshot or the file could not be written.
bool save_view_snapshot(WebKitWebView* view, const std::filesystem::path& file);

// Saves the view's visible part as <build folder>/<name>; a failure fails the test.
void save_screenshot(WebKitWebView* view, std::string_view name);
