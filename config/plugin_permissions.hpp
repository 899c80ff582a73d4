// The framework plugins' commands and default permission sets: the one list
// from which the access manifests and the window's grants are derived.
#pragma once

#include <vector>
#include <string_view>

namespace plugin_permissions {

// build_plugin_manifests gives every command an "allow-" and a "deny-" permission, with
// underscores turned into hyphens, and turns every non-core default member into its "allow-"
// identifier. resolve_access_tables looks each default member up with map::at for every plugin
// named in the core set, so each such member must also be listed in `commands`. Otherwise building
// the context throws std::out_of_range.
struct Plugin {
  // A "core:" prefix is dropped in command keys, so "core:event" and "listen" give
  // "plugin:event|listen". Each core set member, such as "core:event:default", must name one of
  // these keys before its last colon.
  std::string_view key;  // manifest key: "core:event", "dialog", ...
  std::vector<std::string_view> commands;
  // Members of the "default" set: command names, each standing for its
  // "allow-" permission, or permission identifiers for the "core" set.
  std::vector<std::string_view> default_set;
};

// The opener's one permission that grants URL scopes instead of a command.
inline constexpr std::string_view opener_default_urls = "allow-default-urls";
// Each pattern becomes a JSON object text with a "url" field. The opener's default member
// "default_urls" maps through allow_id to this identifier, whose permission allows no command and
// so adds no grant.
inline const std::vector<std::string_view> opener_default_url_scopes = {"mailto:*", "tel:*", "http://*",
                                                                                       "https://*"};

// Order does not matter, since the manifests are stored in a map by key, and a repeated key would
// keep only its first entry. Only the plugins named in the "core" set get grants, and then only
// for their default members; for example, "core:window|close" has permissions but is never
// granted. The dialog, opener and os entries become manifests with no grants.
inline const std::vector<Plugin> plugins = {
    {"core",
     {},
     {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
      "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}},
    {"core:app",
     {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "identifier", "name",
      "remove_data_store", "runtime_version", "set_app_theme", "set_dock_visibility", "version"},
     {"version", "name", "runtime_version", "identifier"}},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {"listen", "unlisten", "emit", "emit_to"}},
    {"core:image",
     {"from_bytes", "from_path", "new", "rgba", "size"},
     {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"core:menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"},
     {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
      "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
      "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"}},
    {"core:path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
    {"core:resources", {"close"}, {"close"}},
    {"core:tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
      "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
    {"core:webview",
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
      "internal_toggle_devtools", "print", "reparent", "set_webview_background_color", "set_webview_focus",
      "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
      "webview_position", "webview_show", "webview_size"},
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"core:window",
     {"available_monitors", "center", "close", "create", "current_monitor", "cursor_position", "destroy",
      "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
      "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point",
      "outer_position", "outer_size", "primary_monitor", "request_user_attention", "scale_factor",
      "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
      "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
      "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus", "set_fullscreen",
      "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size", "set_minimizable",
      "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_size",
      "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title", "set_title_bar_style",
      "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging", "theme", "title",
      "toggle_maximize", "unmaximize", "unminimize"},
     {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
      "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
      "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
      "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top",
      "internal_toggle_maximize"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}, {"ask", "confirm", "message", "save", "open"}},
    {"opener", {"open_path", "open_url", "reveal_item_in_dir"}, {"open_url", "reveal_item_in_dir", "default_urls"}},
    {"os",
     {"arch", "exe_extension", "family", "hostname", "locale", "os_type", "platform", "version"},
     {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
};

// The window that the core default set is granted to.
inline constexpr std::string_view granted_window = "main";

}  // namespace plugin_permissions
