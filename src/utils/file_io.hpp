// Whole-file reads and writes of the small text files the launcher keeps.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "utils/result.hpp"

// Reads the whole file as UTF-8 text. The error is the os error text, or
// "stream did not contain valid UTF-8".
Result<std::string> read_text_file(const std::filesystem::path& path);

// What write_file_atomically does when the folder refuses its temporary file.
enum class WhenNoTemporaryFile {
  fail,
  // Rewrite the file where it is (create or empty it, then write): a folder
  // the user may not add to can still hold a file the user may write. Only a
  // refusal (permission denied) leads here; any other failure to create the
  // temporary file (disk full, I/O error) is returned with the file untouched.
  write_in_place,
};

// Replaces the file's content as one step: the bytes go to a temporary file in
// the same folder, which is then renamed over the old file, so a crash never
// leaves an empty or half-written file.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content,
                                      WhenNoTemporaryFile otherwise = WhenNoTemporaryFile::fail);

// The steps of write_file_atomically, for callers that tell an open failure
// from a write failure. Until commit() succeeds the target is untouched; a
// writer dropped before that removes its temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file beside the target, first removing those that
  // writers killed before their rename left there.
  std::error_code open();
  // Writes all bytes to the temporary file and waits until they are on disk.
  std::error_code write(std::string_view content);
  // Closes the temporary file and renames it over the target.
  std::error_code commit();

 private:
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
};
