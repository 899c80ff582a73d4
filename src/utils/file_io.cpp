#include "utils/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "utils/file_descriptor.hpp"
#include "utils/os_error.hpp"
#include "utils/utf8.hpp"

namespace {

std::error_code last_os_error() { return {errno, std::generic_category()}; }

// Unique within the process by the counter and across processes by the pid,
// so concurrent writers of one file never share a temporary file.
std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
  static std::atomic<unsigned long> counter{0};
  std::filesystem::path temporary = target;
  temporary.replace_filename("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1)));
  return temporary;
}

}  // namespace

Result<std::string> read_text_file(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail(os_error_text(errno));
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::error_code AtomicFileWriter::open() {
  discard();
  // A leftover of a killed process with a recycled pid is passed over.
  for (;;) {
    std::filesystem::path candidate = temporary_path_for(target_);
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(candidate);
      return {};
    }
    if (errno != EEXIST) return last_os_error();
  }
}

std::error_code AtomicFileWriter::write(std::string_view content) {
  if (const int error = write_all(fd_, content)) return {error, std::generic_category()};
  // Without this a power cut after the rename could leave an empty file.
  if (::fsync(fd_) != 0) return last_os_error();
  return {};
}

std::error_code AtomicFileWriter::commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return last_os_error();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return last_os_error();
  temporary_.clear();
  return {};
}

std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  AtomicFileWriter writer(path);
  if (auto error = writer.open()) return error;
  if (auto error = writer.write(content)) return error;
  return writer.commit();
}
