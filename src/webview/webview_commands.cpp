// "plugin:webview|...": the one webview, which fills window "main".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webview/platform_commands.hpp"

namespace {

using json = nlohmann::json;

int scale_of(PlatformScope& scope) { return gtk_widget_get_scale_factor(GTK_WIDGET(scope.webview.view())); }

Result<json> get_all_webviews(PlatformScope& scope, ArgumentBinder&) {
  return json::array({{{"label", scope.window.label}, {"windowLabel", scope.window.label}}});
}

// Where the webview sits in its window's content area.
Result<json> webview_position(PlatformScope& scope, ArgumentBinder&) {
  GtkWidget* view = GTK_WIDGET(scope.webview.view());
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), 0, 0, &x, &y);
  return physical_position(x, y, scale_of(scope));
}

Result<json> webview_size(PlatformScope& scope, ArgumentBinder&) {
  GtkWidget* view = GTK_WIDGET(scope.webview.view());
  return physical_size(gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), scale_of(scope));
}

// Opens the inspector, or closes it when open. Without developer tools in
// the window's configuration there is nothing to toggle.
Result<json> internal_toggle_devtools(PlatformScope& scope, ArgumentBinder&) {
  WebKitWebView* view = scope.webview.view();
  if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) return json();
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
  if (webkit_web_inspector_get_web_view(inspector)) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  return json();
}

constexpr PlatformCommandSpec commands[] = {
    {"plugin:webview|get_all_webviews", get_all_webviews},
    {"plugin:webview|internal_toggle_devtools", internal_toggle_devtools},
    {"plugin:webview|webview_position", webview_position},
    {"plugin:webview|webview_size", webview_size},
};

}  // namespace

std::span<const PlatformCommandSpec> webview_commands() { return commands; }
