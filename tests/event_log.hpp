// A window whose events are recorded, safe to emit to from any thread. An
// optional hook runs on every event, on the emitting thread.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/command_request.hpp"

struct RecordedEvent {
  std::string name;
  nlohmann::json payload;
};

class EventLog {
 public:
  explicit EventLog(std::function<void(const RecordedEvent&)> hook = {}) : hook_(std::move(hook)) {}

  Window window() {
    return Window{[this](std::string_view name, std::string payload) {
      RecordedEvent event{std::string(name), nlohmann::json::parse(payload)};
      {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
      }
      if (hook_) hook_(event);
    }};
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::function<void(const RecordedEvent&)> hook_;
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};
