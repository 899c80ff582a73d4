/*
 * Unlinks each folder entry whose name the callback maps to a pid that no longer exists;
 * writer_pid_of_tag reads such a pid from a "<pid>-<n>" tag.
 */
#include "utils/ended_writer_files.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Signal 0 only tests that the pid exists; EPERM means it exists but belongs to another user.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::optional<pid_t> writer_pid_of_tag(std::string_view tag) {
  const std::size_t dash = tag.find('-');
  // The first dash splits the tag, so "12-3-4" fails because "3-4" is not all digits.
  if (dash == std::string_view::npos || !all_digits(tag.substr(0, dash)) || !all_digits(tag.substr(dash + 1)))
    return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(tag.data(), tag.data() + dash, pid);
  if (error != std::errc() || pid <= 0) return std::nullopt;
  return pid;
}

void remove_files_of_ended_writers(const std::filesystem::path& folder,
                                   const std::function<std::optional<pid_t>(std::string_view name)>& writer_of) {
  std::error_code error;
  // An unreadable folder or a failing step ends the scan without an error.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const auto writer = writer_of(entry->path().filename().native());
    if (writer && !process_runs(*writer)) ::unlink(entry->path().c_str());
  }
}
