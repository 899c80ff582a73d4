// A game file's new bytes, written beside the file under a name of their own
// and put in its place only once they are complete. Whatever stands at the
// file's name (an older file, a link, a pipe) is never opened or followed: it
// stays as it was until it is replaced whole, and stays for good when the
// download fails.
#pragma once

#include <filesystem>
#include <string_view>

#include "utils/file_descriptor.hpp"

class PartFile {
 public:
  explicit PartFile(std::filesystem::path target);
  // Removes the temporary file unless it took the target's place.
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the temporary file in the target's folder: 0, or the errno.
  int open();
  // Appends all bytes: 0, or the errno.
  int write(std::string_view bytes);
  // Closes the temporary file and renames it over the target's name, so a
  // link there is replaced, not followed: 0, or the errno.
  int replace_target();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor file_;
};
