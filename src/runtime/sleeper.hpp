// The program's waits. Tests install a SleepRecorder so that a wait is
// asserted instead of waited.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

void sleep_for(std::chrono::milliseconds duration);

class SleepRecorder {
 public:
  SleepRecorder();
  ~SleepRecorder();
  SleepRecorder(const SleepRecorder&) = delete;
  SleepRecorder& operator=(const SleepRecorder&) = delete;

  std::vector<std::chrono::milliseconds> sleeps() const;
  void record(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> sleeps_;
  SleepRecorder* previous_;
};
