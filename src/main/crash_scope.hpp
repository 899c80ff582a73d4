// The data every crash report carries besides its message: tags, contexts and
// the most recent breadcrumbs. Safe to use from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "main/crash_event.hpp"

class CrashScope {
 public:
  static constexpr std::size_t max_breadcrumbs = 100;

  void set_tag(std::string name, std::string value);
  void set_context(std::string name, std::map<std::string, std::string> entries);
  // Beyond the limit the oldest breadcrumb makes room.
  void add_breadcrumb(std::optional<std::string_view> category, std::string_view message);

  // Copies tags, contexts and breadcrumbs into the event.
  void apply_to(CrashEvent& event) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> tags_;
  std::map<std::string, std::map<std::string, std::string>> contexts_;
  std::deque<CrashBreadcrumb> breadcrumbs_;
};
