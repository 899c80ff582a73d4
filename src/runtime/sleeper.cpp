/*
 * Routes sleeps through one atomic recorder pointer. While a SleepRecorder lives, sleep_for
 * records the duration instead of waiting, and each recorder restores the one it replaced.
 */
#include "runtime/sleeper.hpp"

#include <atomic>
#include <thread>

namespace {
std::atomic<SleepRecorder*> active_recorder{nullptr};
}

void sleep_for(std::chrono::milliseconds duration) {
  if (SleepRecorder* recorder = active_recorder.load()) {
    recorder->record(duration);
    return;
  }
  std::this_thread::sleep_for(duration);
}

SleepRecorder::SleepRecorder() : previous_(active_recorder.exchange(this)) {}
// Restoring the earlier pointer rather than clearing it lets recorders nest when they are
// destroyed in reverse order.
SleepRecorder::~SleepRecorder() { active_recorder.store(previous_); }

void SleepRecorder::record(std::chrono::milliseconds duration) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back(duration);
}

std::vector<std::chrono::milliseconds> SleepRecorder::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}
