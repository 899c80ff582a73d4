// What the commands send to the crash-report service: messages with a level
// and breadcrumbs on the current scope. Calls go to the installed sink; with
// none installed (reporting off) they do nothing.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CrashLevel { error, fatal };

void capture_crash_message(std::string_view message, CrashLevel level);
// Type "default", level info, the current time; category may be absent.
void add_crash_breadcrumb(std::optional<std::string_view> category, std::string_view message);

struct CrashSink {
  std::function<void(std::string_view message, CrashLevel level)> capture;
  std::function<void(std::optional<std::string_view> category, std::string_view message)> breadcrumb;
};

// Installs the process-wide sink (the crash-report client at start-up).
void install_crash_sink(CrashSink sink);
void remove_crash_sink();

struct RecordedCapture {
  std::string message;
  CrashLevel level;
  friend bool operator==(const RecordedCapture&, const RecordedCapture&) = default;
};
struct RecordedBreadcrumb {
  std::optional<std::string> category;
  std::string message;
  friend bool operator==(const RecordedBreadcrumb&, const RecordedBreadcrumb&) = default;
};

// Records captures and breadcrumbs instead of reporting them, while it lives.
class CrashRecorder {
 public:
  CrashRecorder();
  ~CrashRecorder();
  CrashRecorder(const CrashRecorder&) = delete;
  CrashRecorder& operator=(const CrashRecorder&) = delete;

  std::vector<RecordedCapture> captures() const;
  std::vector<RecordedBreadcrumb> breadcrumbs() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCapture> captures_;
  std::vector<RecordedBreadcrumb> breadcrumbs_;
};
