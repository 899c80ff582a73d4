#include "game_files/sha256.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include "utils/os_error.hpp"

namespace {

// Large reads keep the system-call count far below the hashing cost.
constexpr std::size_t read_size = 256 * 1024;

// Fetched once: an implicit fetch per digest would take the provider store's
// lock on every file, which parallel verification would contend on.
const EVP_MD* sha256_algorithm() {
  static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                                                  &EVP_MD_free);
  if (!md) throw std::runtime_error("OpenSSL provides no SHA-256");
  return md.get();
}

// One digest context and read buffer per thread, reused for every file.
struct HashWorkspace {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  std::unique_ptr<unsigned char[]> buffer = std::make_unique_for_overwrite<unsigned char[]>(read_size);
};

HashWorkspace& thread_workspace() {
  thread_local HashWorkspace workspace;
  if (!workspace.context) throw std::runtime_error("Out of memory for a SHA-256 context");
  return workspace;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

int open_for_reading(const char* path) {
  int fd;
  do fd = ::open(path, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

std::string to_hex(const unsigned char* bytes, unsigned int size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex(2 * std::size_t{size}, '\0');
  for (unsigned int i = 0; i < size; ++i) {
    hex[2 * i] = digits[bytes[i] >> 4];
    hex[2 * i + 1] = digits[bytes[i] & 0x0f];
  }
  return hex;
}

}  // namespace

Result<std::string> sha256_file_hex(const std::filesystem::path& path) {
  const EVP_MD* md = sha256_algorithm();
  HashWorkspace& workspace = thread_workspace();

  FileDescriptor file(open_for_reading(path.c_str()));
  if (file.get() < 0) return fail(os_error_text(errno));
  // Only a hint: pipes and some file systems refuse it.
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  EVP_MD_CTX* context = workspace.context.get();
  if (!EVP_DigestInit_ex2(context, md, nullptr)) throw std::runtime_error("SHA-256 initialisation failed");
  for (;;) {
    ssize_t n = ::read(file.get(), workspace.buffer.get(), read_size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    EVP_DigestUpdate(context, workspace.buffer.get(), static_cast<std::size_t>(n));
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int digest_size = 0;
  EVP_DigestFinal_ex(context, digest.data(), &digest_size);
  return to_hex(digest.data(), digest_size);
}
