// Hands work from any thread to the GTK main thread. One FIFO drained by one
// main-loop callback, so tasks run in the order they were posted: answers and
// events reach the page in send order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class UiQueue : public std::enable_shared_from_this<UiQueue> {
 public:
  static std::shared_ptr<UiQueue> create() { return std::shared_ptr<UiQueue>(new UiQueue); }

  // From any thread. After close() the task is destroyed unrun, so whatever
  // it holds (a reply, a dialog's answer channel) is released.
  void post(std::function<void()> task);
  // On the main thread: drops pending tasks and refuses new ones.
  void close();

 private:
  UiQueue() = default;
  void drain();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool drain_scheduled_ = false;
  bool closed_ = false;
};
