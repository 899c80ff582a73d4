/*
 * Holds the crash sink for the whole process as a shared pointer guarded by a mutex. Capture and
 * breadcrumb calls forward to whichever of the sink's callbacks are set. CrashRecorder installs a
 * sink that appends to its own locked vectors until its destructor removes it.
 */
#include "runtime/crash_sink.hpp"

#include <memory>

namespace {

std::mutex sink_mutex;
std::shared_ptr<const CrashSink> installed_sink;

// Returning a copy of the pointer keeps the sink alive through a call even if another thread
// replaces or removes it meanwhile, and the callback then runs without sink_mutex held.
std::shared_ptr<const CrashSink> current_sink() {
  std::lock_guard lock(sink_mutex);
  return installed_sink;
}

}  // namespace

void install_crash_sink(CrashSink sink) {
  // The sink is built before the lock is taken, so the mutex guards only the pointer swap.
  auto shared = std::make_shared<const CrashSink>(std::move(sink));
  std::lock_guard lock(sink_mutex);
  installed_sink = std::move(shared);
}

void remove_crash_sink() {
  std::lock_guard lock(sink_mutex);
  installed_sink.reset();
}

void capture_crash_message(std::string_view message, CrashLevel level) {
  if (auto sink = current_sink(); sink && sink->capture) sink->capture(message, level);
}

void add_crash_breadcrumb(std::optional<std::string_view> category, std::string_view message) {
  if (auto sink = current_sink(); sink && sink->breadcrumb) sink->breadcrumb(category, message);
}

CrashRecorder::CrashRecorder() {
  install_crash_sink({
      [this](std::string_view message, CrashLevel level) {
        std::lock_guard lock(mutex_);
        captures_.push_back({std::string(message), level});
      },
      [this](std::optional<std::string_view> category, std::string_view message) {
        std::lock_guard lock(mutex_);
        breadcrumbs_.push_back(
            {category ? std::optional<std::string>(std::string(*category)) : std::nullopt, std::string(message)});
      },
  });
}

// Removal clears whatever sink is installed, not only this recorder's.
CrashRecorder::~CrashRecorder() { remove_crash_sink(); }

std::vector<RecordedCapture> CrashRecorder::captures() const {
  std::lock_guard lock(mutex_);
  return captures_;
}

std::vector<RecordedBreadcrumb> CrashRecorder::breadcrumbs() const {
  std::lock_guard lock(mutex_);
  return breadcrumbs_;
}
