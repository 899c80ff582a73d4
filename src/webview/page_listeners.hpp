// The page's event subscriptions, by event id. Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Event names the page may listen to: letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

// Page callback ids and event ids are unsigned 32-bit numbers.
bool is_u32(const nlohmann::json& value);

struct PageListener {
  std::string event;
  std::uint32_t handler;  // the page callback that receives the event
  // The window label it listens on; none: events to any target.
  std::optional<std::string> target;

  bool takes(std::string_view label) const { return !target || *target == label; }
};

class PageListeners {
 public:
  // The new subscription's event id.
  std::uint32_t add(PageListener listener);
  // Ends subscription `id` when it belongs to `event`; unknown ids are ignored.
  void remove(std::string_view event, std::uint32_t id);
  void clear() { listeners_.clear(); }
  const std::map<std::uint32_t, PageListener>& all() const { return listeners_; }

 private:
  std::map<std::uint32_t, PageListener> listeners_;
  std::uint32_t next_id_ = 1;
};
