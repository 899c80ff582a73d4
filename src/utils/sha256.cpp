#include "utils/sha256.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "utils/sha256_hasher.hpp"
#include "utils/file_descriptor.hpp"
#include "utils/os_error.hpp"

namespace {

// Large reads keep the system-call count far below the hashing cost.
constexpr std::size_t read_size = 256 * 1024;

// One hasher and read buffer per thread, reused for every file, so the
// parallel verification's tasks share nothing and set nothing up per file.
struct HashWorkspace {
  Sha256 hasher;
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(read_size);
};

}  // namespace

Result<std::string> sha256_file_hex(const std::filesystem::path& path) {
  thread_local HashWorkspace workspace;

  FileDescriptor file(open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return fail(os_error_text(errno));
  // Only a hint: pipes and some file systems refuse it.
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  for (;;) {
    ssize_t n = ::read(file.get(), workspace.buffer.get(), read_size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int read_error = errno;
      workspace.hasher.finish_hex();  // drops the partial message
      return fail(os_error_text(read_error));
    }
    if (n == 0) break;
    workspace.hasher.update({workspace.buffer.get(), static_cast<std::size_t>(n)});
  }
  return workspace.hasher.finish_hex();
}
