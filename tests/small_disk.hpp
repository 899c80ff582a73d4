// A small disk of its own for one test (a tmpfs), to fill up without filling
// the machine's. Mounting needs root, as CI has; elsewhere the test is
// skipped. The mount lives in a mount namespace of the test's thread, so
// nothing outside the test sees it, and it goes with the test process
// however that ends.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

class SmallDisk {
 public:
  SmallDisk(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    if (::unshare(CLONE_NEWNS) != 0) {
      refusal_ = std::string("unshare: ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      refusal_ = std::string("making mounts private: ") + std::strerror(errno);
    } else if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      refusal_ = std::string("mount: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (!refusal_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why the disk could not be made, or nothing when it is mounted.
  const std::optional<std::string>& refusal() const { return refusal_; }
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> refusal_;
};
