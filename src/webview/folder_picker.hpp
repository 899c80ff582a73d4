// The desktop's own folder chooser.
#pragma once

#include "runtime/command_request.hpp"

typedef struct _GtkWindow GtkWindow;

// On the main thread: shows the chooser over `parent` without blocking the
// event loop; `on_picked` gets the folder's path (its bytes as the system
// gives them) or nothing when the player cancels.
void show_folder_picker(GtkWindow* parent, FolderPickedCallback on_picked);
