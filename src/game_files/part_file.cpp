#include "game_files/part_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "game_files/manifest_path.hpp"
#include "utils/ended_writer_files.hpp"

namespace {

// Room left in a file name for the pid, the attempt and the suffix, so a
// target whose own name is near the system's limit still gets one.
constexpr std::size_t kept_name_bytes = 200;
constexpr std::string_view suffix = ".part";

// A leading dot and the ".part" suffix keep it out of sight; the pid and the
// attempt keep it apart from any other file, which O_EXCL makes sure of.
std::filesystem::path temporary_name(const std::filesystem::path& target, unsigned attempt) {
  const std::string name = target.filename().string().substr(0, kept_name_bytes);
  return target.parent_path() /
         ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + std::string(suffix));
}

// The writer's pid in a name that temporary_name gives, or nothing.
std::optional<pid_t> part_file_writer(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 2) return std::nullopt;  // the target's name is not empty
  return writer_pid_of_tag(name.substr(dot + 1));
}

// The temporary files of this process that exist now, for the exit path; a
// file is created, renamed and removed only under the lock, with its entry.
struct OpenPartFiles {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

OpenPartFiles& open_part_files() {
  static OpenPartFiles list;
  return list;
}

}  // namespace

PartFile::PartFile(std::filesystem::path target) : target_(std::move(target)) {}

PartFile::~PartFile() {
  file_.reset();
  if (temporary_.empty()) return;
  OpenPartFiles& open_files = open_part_files();
  std::lock_guard lock(open_files.mutex);
  ::unlink(temporary_.c_str());
  open_files.paths.erase(temporary_.native());
}

int PartFile::open() {
  OpenPartFiles& open_files = open_part_files();
  std::lock_guard lock(open_files.mutex);
  for (unsigned attempt = 0;; ++attempt) {
    std::filesystem::path candidate = temporary_name(target_, attempt);
    const int fd = open_retrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      file_.reset(fd);
      temporary_ = std::move(candidate);
      open_files.paths.insert(temporary_.native());
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

int PartFile::write(std::string_view bytes) { return write_all(file_.get(), bytes); }

int PartFile::replace_target() {
  file_.reset();
  OpenPartFiles& open_files = open_part_files();
  std::lock_guard lock(open_files.mutex);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  open_files.paths.erase(temporary_.native());
  temporary_.clear();
  return 0;
}

void remove_open_part_files_at_exit() {
  OpenPartFiles& open_files = open_part_files();
  open_files.mutex.lock();  // never unlocked: the process ends next
  for (const std::string& path : open_files.paths) ::unlink(path.c_str());
}

LeftoverPartFiles::LeftoverPartFiles(std::filesystem::path install_dir, const std::vector<GameFile>& manifest_files)
    : install_dir_(std::move(install_dir)), manifest_files_(manifest_files) {}

void LeftoverPartFiles::remove_from(const std::filesystem::path& folder) {
  if (!folders_done_.insert(folder.string()).second) return;
  remove_files_of_ended_writers(folder, [&](std::string_view name) -> std::optional<pid_t> {
    const std::optional<pid_t> writer = part_file_writer(name);
    if (writer && listed(folder / name)) return std::nullopt;
    return writer;
  });
}

// Paths compare in lexically normal form, as a manifest may spell a folder
// "./data" or "data//".
bool LeftoverPartFiles::listed(const std::filesystem::path& file) {
  if (!listed_files_) {
    listed_files_.emplace();
    for (const GameFile& entry : manifest_files_)
      if (const auto path = install_file_path(install_dir_, entry.path))
        listed_files_->insert(path->lexically_normal().string());
  }
  return listed_files_->contains(file.lexically_normal().string());
}
