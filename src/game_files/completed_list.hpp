// A run's list of completed files with the questions the download engine
// asks of it per entry (is it recorded, drop every copy, append) answered in
// constant time, so a run over many files costs linear time. The list keeps
// its order: a path appended again after a drop moves to the end.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class CompletedList {
 public:
  // Works on `paths`, which holds the list in order after each call of
  // paths() and once this object is gone.
  explicit CompletedList(std::vector<std::string>& paths);
  ~CompletedList() { (void)this->paths(); }
  CompletedList(const CompletedList&) = delete;
  CompletedList& operator=(const CompletedList&) = delete;

  bool contains(const std::string& path) const;
  // Drops every copy of the path: the number dropped.
  std::size_t erase_all(const std::string& path);
  void push_back(const std::string& path);
  // The list as it stands.
  const std::vector<std::string>& paths();

 private:
  std::vector<std::string>& paths_;
  // Copies in the list by path; a path with none has no entry.
  std::unordered_map<std::string, std::size_t> copies_;
  // Dropped copies still in paths_: always the first ones of their path.
  std::unordered_map<std::string, std::size_t> dropped_;
};
