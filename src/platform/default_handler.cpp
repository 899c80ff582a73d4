#include "platform/default_handler.hpp"

#include <gio/gio.h>

Status launch_default_handler(const std::string& uri) {
  GError* error = nullptr;
  // GIO starts the handler with the URI as one argv entry and reaps the child itself.
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return success();
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return fail(text);
}
