// select_install_directory: the player picks the install folder in the
// desktop's folder chooser; a worker waits for the answer.
#include <future>
#include <memory>

#include "runtime/captured_failure.hpp"
#include "file_selector/select_install_directory.hpp"
#include "utils/utf8.hpp"

Result<std::optional<std::string>> select_install_directory(const AppHandle& app) {
  // The one-shot channel: the chooser's callback holds the only sender. If
  // the callback is destroyed unrun, the promise breaks and the wait ends.
  auto sender = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = sender->get_future();
  if (app.pick_folder) {
    app.pick_folder([sender = std::move(sender)](std::optional<std::string> folder) mutable {
      sender->set_value(std::move(folder));
    });
  } else {
    sender.reset();
  }

  std::optional<std::string> folder;
  try {
    folder = answer.get();
  } catch (const std::future_error&) {
    return captured_failure(
        "Failed to receive directory selection result: receiving on a closed channel. Dialog may have been "
        "interrupted.");
  }
  // A lossy conversion would name another folder, and later writes would go there.
  if (folder && !is_valid_utf8(*folder))
    return fail("The selected folder's path is not valid UTF-8; choose a folder whose name is plain text.");
  return folder;
}
