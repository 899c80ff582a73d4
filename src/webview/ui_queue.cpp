#include "webview/ui_queue.hpp"

#include <glib.h>

void UiQueue::post(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();  // the task's destructor may post again
    return;
  }
  tasks_.push_back(std::move(task));
  if (drain_scheduled_) return;
  drain_scheduled_ = true;
  auto* self = new std::shared_ptr<UiQueue>(shared_from_this());
  // Always deferred, also on the main thread: a reply made inside a message
  // handler must not run the page's callback re-entrantly.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::shared_ptr<UiQueue>*>(data))->drain();
        return G_SOURCE_REMOVE;
      },
      self, [](gpointer data) { delete static_cast<std::shared_ptr<UiQueue>*>(data); });
}

void UiQueue::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    drain_scheduled_ = false;
  }
  for (auto& task : batch) {
    if (task) task();
  }
}

void UiQueue::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
}
