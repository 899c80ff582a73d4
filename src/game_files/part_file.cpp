#include "game_files/part_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Room left in a file name for the pid, the attempt and the suffix, so a
// target whose own name is near the system's limit still gets one.
constexpr std::size_t kept_name_bytes = 200;

// A leading dot and the ".part" suffix keep it out of sight; the pid and the
// attempt keep it apart from any other file, which O_EXCL makes sure of.
std::filesystem::path temporary_name(const std::filesystem::path& target, unsigned attempt) {
  const std::string name = target.filename().string().substr(0, kept_name_bytes);
  return target.parent_path() /
         ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part");
}

}  // namespace

PartFile::PartFile(std::filesystem::path target) : target_(std::move(target)) {}

PartFile::~PartFile() {
  file_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

int PartFile::open() {
  for (unsigned attempt = 0;; ++attempt) {
    std::filesystem::path candidate = temporary_name(target_, attempt);
    const int fd = open_retrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      file_.reset(fd);
      temporary_ = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

int PartFile::write(std::string_view bytes) { return write_all(file_.get(), bytes); }

int PartFile::replace_target() {
  file_.reset();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return errno;
  temporary_.clear();
  return 0;
}
