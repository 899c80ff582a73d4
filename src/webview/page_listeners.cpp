/*
 * Checks event names and 32-bit ids, and keeps the page's subscriptions in a map keyed by ids
 * handed out upward from 1.
 */
#include "webview/page_listeners.hpp"

#include <nlohmann/json.hpp>

#include <cctype>

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

bool is_u32(const nlohmann::json& value) {
  // A negative or fractional number is not unsigned, so only the values 0 to 4294967295 pass.
  return value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX;
}

std::uint32_t PageListeners::add(PageListener listener) {
  const std::uint32_t id = next_id_++;
  listeners_[id] = std::move(listener);
  return id;
}

void PageListeners::remove(std::string_view event, std::uint32_t id) {
  auto it = listeners_.find(id);
  if (it != listeners_.end() && it->second.event == event) listeners_.erase(it);
}
