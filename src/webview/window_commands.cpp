// "plugin:window|...": the getters of window "main", answered from GTK, and
// the maximize toggle of its title bar.
#include <gtk/gtk.h>

#include "utils/ascii_case.hpp"
#include "webview/platform_commands.hpp"

namespace {

using json = nlohmann::json;

GtkWindow* gtk_window(PlatformScope& scope) { return scope.webview.window(); }
int scale_of(PlatformScope& scope) { return gtk_widget_get_scale_factor(GTK_WIDGET(gtk_window(scope))); }
// Null until the window is realized; it is from its first showing on.
GdkWindow* gdk_window(PlatformScope& scope) { return gtk_widget_get_window(GTK_WIDGET(gtk_window(scope))); }

bool has_state(PlatformScope& scope, GdkWindowState flag) {
  GdkWindow* window = gdk_window(scope);
  return window && (gdk_window_get_state(window) & flag);
}

// A monitor as {name, position, size, scaleFactor}; the name is its model,
// null where the system gives none.
json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return json();
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json()},
          {"position", physical_position(area.x, area.y, scale)},
          {"size", physical_size(area.width, area.height, scale)},
          {"scaleFactor", static_cast<double>(scale)}};
}

GdkDisplay* display_of(PlatformScope& scope) { return gtk_widget_get_display(GTK_WIDGET(gtk_window(scope))); }

Result<json> available_monitors(PlatformScope& scope, ArgumentBinder&) {
  GdkDisplay* display = display_of(scope);
  json monitors = json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
  return monitors;
}

Result<json> current_monitor(PlatformScope& scope, ArgumentBinder&) {
  GdkWindow* window = gdk_window(scope);
  return window ? monitor_json(gdk_display_get_monitor_at_window(display_of(scope), window)) : json();
}

// Null where the system marks no monitor as primary (so on Wayland).
Result<json> primary_monitor(PlatformScope& scope, ArgumentBinder&) {
  return monitor_json(gdk_display_get_primary_monitor(display_of(scope)));
}

// The monitor that holds the point (physical pixels), or null.
Result<json> monitor_from_point(PlatformScope& scope, ArgumentBinder& args) {
  auto x = args.number("x");
  if (!x) return fail(x.error());
  auto y = args.number("y");
  if (!y) return fail(y.error());
  GdkDisplay* display = display_of(scope);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const double scale = gdk_monitor_get_scale_factor(monitor);
    if (x.value() >= area.x * scale && x.value() < (area.x + area.width) * scale && y.value() >= area.y * scale &&
        y.value() < (area.y + area.height) * scale)
      return monitor_json(monitor);
  }
  return json();
}

// On Wayland the pointer is known only while it is over one of our windows;
// elsewhere GDK answers its last known place.
Result<json> cursor_position(PlatformScope& scope, ArgumentBinder&) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display_of(scope)));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  return physical_position(x, y, scale_of(scope));
}

// The windows of this layer; pages the page opens itself are not among them.
Result<json> get_all_windows(PlatformScope& scope, ArgumentBinder&) { return json::array({scope.window.label}); }

// Wayland does not tell a window where it is; GTK then answers 0, 0 for both
// positions, and so do we.
Result<json> inner_position(PlatformScope& scope, ArgumentBinder&) {
  int x = 0, y = 0;
  if (GdkWindow* window = gdk_window(scope)) gdk_window_get_origin(window, &x, &y);
  return physical_position(x, y, scale_of(scope));
}

Result<json> outer_position(PlatformScope& scope, ArgumentBinder&) {
  GdkRectangle frame{0, 0, 0, 0};
  if (GdkWindow* window = gdk_window(scope)) gdk_window_get_frame_extents(window, &frame);
  return physical_position(frame.x, frame.y, scale_of(scope));
}

Result<json> inner_size(PlatformScope& scope, ArgumentBinder&) {
  int width = 0, height = 0;
  gtk_window_get_size(gtk_window(scope), &width, &height);
  return physical_size(width, height, scale_of(scope));
}

// With the window manager's frame; without a window manager that draws one
// it equals the inner size.
Result<json> outer_size(PlatformScope& scope, ArgumentBinder& args) {
  GdkWindow* window = gdk_window(scope);
  if (!window) return inner_size(scope, args);
  GdkRectangle frame;
  gdk_window_get_frame_extents(window, &frame);
  return physical_size(frame.width, frame.height, scale_of(scope));
}

// GTK 3 scales by whole numbers; a fractional desktop scale shows as a
// whole number.
Result<json> scale_factor(PlatformScope& scope, ArgumentBinder&) { return json(static_cast<double>(scale_of(scope))); }

Result<json> title(PlatformScope& scope, ArgumentBinder&) {
  const char* text = gtk_window_get_title(gtk_window(scope));
  return json(text ? text : "");
}

// GTK 3 knows only the theme it draws with: dark when the application asks
// for the dark variant or the theme's name says dark.
Result<json> theme(PlatformScope& scope, ArgumentBinder&) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(gtk_window(scope)));
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  const std::string theme_name = ascii_lower(name ? name : "");
  g_free(name);
  return json(prefer_dark || theme_name.ends_with("-dark") || theme_name.ends_with(":dark") ? "dark" : "light");
}

// Known only from the window manager's answer; false where it keeps no such state.
Result<json> is_always_on_top(PlatformScope& scope, ArgumentBinder&) {
  return json(has_state(scope, GDK_WINDOW_STATE_ABOVE));
}
Result<json> is_fullscreen(PlatformScope& scope, ArgumentBinder&) {
  return json(has_state(scope, GDK_WINDOW_STATE_FULLSCREEN));
}
Result<json> is_minimized(PlatformScope& scope, ArgumentBinder&) {
  return json(has_state(scope, GDK_WINDOW_STATE_ICONIFIED));
}
Result<json> is_maximized(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_window_is_maximized(gtk_window(scope))));
}
Result<json> is_closable(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_window_get_deletable(gtk_window(scope))));
}
Result<json> is_decorated(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_window_get_decorated(gtk_window(scope))));
}
Result<json> is_enabled(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(gtk_window(scope)))));
}
// Whether the window has the keyboard focus among the desktop's windows.
Result<json> is_focused(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_window_is_active(gtk_window(scope))));
}
Result<json> is_resizable(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_window_get_resizable(gtk_window(scope))));
}
Result<json> is_visible(PlatformScope& scope, ArgumentBinder&) {
  return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(gtk_window(scope)))));
}
// GTK 3 has no switch for these two buttons: the window's configured options.
Result<json> is_maximizable(PlatformScope& scope, ArgumentBinder&) { return json(scope.window.maximizable); }
Result<json> is_minimizable(PlatformScope& scope, ArgumentBinder&) { return json(scope.window.minimizable); }

// The title bar's double click: a window that cannot be resized or maximized stays as it is.
Result<json> internal_toggle_maximize(PlatformScope& scope, ArgumentBinder&) {
  GtkWindow* window = gtk_window(scope);
  if (!gtk_window_get_resizable(window) || !scope.window.maximizable) return json();
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
  return json();
}

constexpr PlatformCommandSpec commands[] = {
    {"plugin:window|available_monitors", available_monitors},
    {"plugin:window|current_monitor", current_monitor},
    {"plugin:window|cursor_position", cursor_position},
    {"plugin:window|get_all_windows", get_all_windows},
    {"plugin:window|inner_position", inner_position},
    {"plugin:window|inner_size", inner_size},
    {"plugin:window|internal_toggle_maximize", internal_toggle_maximize},
    {"plugin:window|is_always_on_top", is_always_on_top},
    {"plugin:window|is_closable", is_closable},
    {"plugin:window|is_decorated", is_decorated},
    {"plugin:window|is_enabled", is_enabled},
    {"plugin:window|is_focused", is_focused},
    {"plugin:window|is_fullscreen", is_fullscreen},
    {"plugin:window|is_maximizable", is_maximizable},
    {"plugin:window|is_maximized", is_maximized},
    {"plugin:window|is_minimizable", is_minimizable},
    {"plugin:window|is_minimized", is_minimized},
    {"plugin:window|is_resizable", is_resizable},
    {"plugin:window|is_visible", is_visible},
    {"plugin:window|monitor_from_point", monitor_from_point},
    {"plugin:window|outer_position", outer_position},
    {"plugin:window|outer_size", outer_size},
    {"plugin:window|primary_monitor", primary_monitor},
    {"plugin:window|scale_factor", scale_factor},
    {"plugin:window|theme", theme},
    {"plugin:window|title", title},
};

}  // namespace

std::span<const PlatformCommandSpec> window_commands() { return commands; }
