// Saves what the X display shows as a PNG: the check that the launcher's
// window opened when it runs on a virtual display.
//
//   window-screenshot <output.png>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-screenshot <output.png>\n");
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "window-screenshot: no display\n");
    return 1;
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  GError* error = nullptr;
  if (!shot || !gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr)) {
    std::fprintf(stderr, "window-screenshot: %s\n", error ? error->message : "cannot read the display");
    return 1;
  }
  g_object_unref(shot);
  return 0;
}
