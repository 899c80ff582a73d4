/*
 * Keeps tags, contexts and a bounded breadcrumb list under one mutex and copies them into events
 * on request.
 */
#include "main/crash_scope.hpp"

void CrashScope::set_tag(std::string name, std::string value) {
  std::lock_guard lock(mutex_);
  tags_[std::move(name)] = std::move(value);
}

void CrashScope::set_context(std::string name, std::map<std::string, std::string> entries) {
  std::lock_guard lock(mutex_);
  contexts_[std::move(name)] = std::move(entries);
}

void CrashScope::add_breadcrumb(std::optional<std::string_view> category, std::string_view message) {
  // Built before locking, which keeps the lock short.
  CrashBreadcrumb breadcrumb{CrashClock::now(), category ? std::optional<std::string>(*category) : std::nullopt,
                             std::string(message)};
  std::lock_guard lock(mutex_);
  // With 100 stored, the oldest goes before the 101st is added.
  if (breadcrumbs_.size() == max_breadcrumbs) breadcrumbs_.pop_front();
  breadcrumbs_.push_back(std::move(breadcrumb));
}

void CrashScope::apply_to(CrashEvent& event) const {
  std::lock_guard lock(mutex_);
  // Assigned, not merged: what the event already held in these fields is replaced.
  event.tags = tags_;
  event.contexts = contexts_;
  event.breadcrumbs.assign(breadcrumbs_.begin(), breadcrumbs_.end());
}
