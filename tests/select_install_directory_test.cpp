// The folder picker command over a fake picker: each way a dialog can end.
#include <gtest/gtest.h>

#include <thread>

#include "file_selector/select_install_directory.hpp"
#include "runtime/crash_sink.hpp"

namespace {

const std::string closed_channel =
    "Failed to receive directory selection result: receiving on a closed channel. Dialog may have been interrupted.";

// The picker answers on a detached thread, so select_install_directory must wait for a reply that
// arrives from another thread after the call has started.
AppHandle picker_answering(std::optional<std::string> folder) {
  return AppHandle{[folder](FolderPickedCallback on_picked) {
    // Like the real dialog, the answer comes later and from elsewhere.
    std::thread([folder, on_picked = std::move(on_picked)] { on_picked(folder); }).detach();
  }};
}

TEST(SelectInstallDirectoryTest, AChosenFolderIsTheAnswer) {
  CrashRecorder recorder;
  auto answer = select_install_directory(picker_answering("/games/Pelrune Online"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), "/games/Pelrune Online");
  EXPECT_TRUE(recorder.captures().empty());
}

TEST(SelectInstallDirectoryTest, CancellingAnswersNothing) {
  CrashRecorder recorder;
  auto answer = select_install_directory(picker_answering(std::nullopt));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), std::nullopt);
  EXPECT_TRUE(recorder.captures().empty());
}

TEST(SelectInstallDirectoryTest, ADiscardedDialogEndsTheWaitWithACapturedError) {
  // A picker that drops its callback unanswered and an app with no picker both end the wait as a
  // closed channel. Each returns the same error text and captures it once at error level.
  const AppHandle discarding{[](FolderPickedCallback) {}};
  const AppHandle without_picker{};
  for (const AppHandle& app : {discarding, without_picker}) {
    CrashRecorder recorder;
    auto answer = select_install_directory(app);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), closed_channel);
    EXPECT_EQ(recorder.captures(), (std::vector<RecordedCapture>{{closed_channel, CrashLevel::error}}));
  }
}

TEST(SelectInstallDirectoryTest, AFolderNameThatIsNotUtf8IsRefusedNotMangled) {
  // A path ending in a byte outside UTF-8 makes the command fail with an explanation instead of
  // returning an altered path.
  auto answer = select_install_directory(picker_answering("/games/Pelrune\xff"));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "The selected folder's path is not valid UTF-8; choose a folder whose name is plain text.");
}

}  // namespace
