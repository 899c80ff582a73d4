/*
 * Shows GTK's native folder chooser and hands the chosen path to a callback. show_folder_picker
 * moves the callback to the heap and ties it to the dialog's "response" signal. answer_picker then
 * takes ownership back, runs the callback once and releases the dialog.
 */
#include <gtk/gtk.h>

#include <memory>

#include "webview/folder_picker.hpp"

namespace {

void answer_picker(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Taking ownership back frees the callback when this function returns.
  std::unique_ptr<FolderPickedCallback> answer(static_cast<FolderPickedCallback*>(data));
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = path;
      g_free(path);
    }
  }
  (*answer)(std::move(folder));
  // Drops the reference that gtk_file_chooser_native_new returned.
  g_object_unref(dialog);
}

}  // namespace

void show_folder_picker(GtkWindow* parent, FolderPickedCallback on_picked) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                              nullptr, nullptr);
  auto* pending = new FolderPickedCallback(std::move(on_picked));
  g_signal_connect(chooser, "response", G_CALLBACK(answer_picker), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}
