// A PNG of what a web view shows.
#pragma once

#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

// Writes the view's visible part to `file`; false when the engine gave no
// snapshot or the file could not be written.
bool save_view_snapshot(WebKitWebView* view, const std::filesystem::path& file);
