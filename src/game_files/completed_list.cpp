/*
 * Keeps a count of copies per path beside the caller's vector. Drops are recorded lazily in
 * `dropped_` and only removed from the vector by paths(). For [a, b, a], erase_all(a) then
 * push_back(a) gives [a, b, a, a]; paths() then skips the first two a's and leaves [b, a].
 */
#include "game_files/completed_list.hpp"

#include <utility>

CompletedList::CompletedList(std::vector<std::string>& paths) : paths_(paths) {
  // A path listed twice starts with a count of 2.
  for (const std::string& path : paths_) ++copies_[path];
}

bool CompletedList::contains(const std::string& path) const { return copies_.contains(path); }

std::size_t CompletedList::erase_all(const std::string& path) {
  const auto found = copies_.find(path);
  if (found == copies_.end()) return 0;
  const std::size_t count = found->second;
  // The copies stay in `paths_` until paths() compacts it; adding to an earlier count covers a
  // drop, a push_back and a second drop before any compaction.
  dropped_[path] += count;
  copies_.erase(found);
  return count;
}

void CompletedList::push_back(const std::string& path) {
  paths_.push_back(path);
  ++copies_[path];
}

const std::vector<std::string>& CompletedList::paths() {
  if (dropped_.empty()) return paths_;
  // One pass from the front, so each path loses its earliest copies.
  std::size_t kept = 0;
  for (std::string& path : paths_) {
    const auto found = dropped_.find(path);
    if (found != dropped_.end() && found->second > 0) {
      --found->second;
      continue;
    }
    // Kept entries slide down over skipped ones; the guard avoids moving an element onto itself
    // while nothing has been skipped yet.
    if (&paths_[kept] != &path) paths_[kept] = std::move(path);
    ++kept;
  }
  paths_.resize(kept);
  // Counts are cleared once applied, so the next call returns `paths_` at once.
  dropped_.clear();
  return paths_;
}
