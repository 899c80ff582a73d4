// A game file's new bytes, written beside the file under a name of their own
// and put in its place only once they are complete. Whatever stands at the
// file's name (an older file, a link, a pipe) is never opened or followed: it
// stays as it was until it is replaced whole, and stays for good when the
// download fails.
//
// The temporary file is named ".<name>.<pid>-<n>.part". A process that ends
// without unwinding leaves it behind; a later download into the same folder
// removes it (LeftoverPartFiles).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game_files/model.hpp"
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

// For a process that ends at once (the window closed during a download):
// removes the temporary file of every PartFile open in this process, and
// keeps any other from being created, renamed or removed until the process
// has ended. Call it only right before ending the process (the download
// runs' exit path, end_download_runs_at_exit, does).
void remove_open_part_files_at_exit();

// The part files in the folders of one download run whose process no longer
// runs; a folder is looked through once per run. A file that the run's
// manifest lists is a game file, whatever its name, and stays.
class LeftoverPartFiles {
 public:
  // `manifest_files`, the run's manifest, must outlive it.
  LeftoverPartFiles(std::filesystem::path install_dir, const std::vector<GameFile>& manifest_files);
  void remove_from(const std::filesystem::path& folder);

 private:
  bool listed(const std::filesystem::path& file);

  std::filesystem::path install_dir_;
  const std::vector<GameFile>& manifest_files_;
  // The listed files' paths, made at the first name that looks like a part file.
  std::optional<std::unordered_set<std::string>> listed_files_;
  std::unordered_set<std::string> folders_done_;
};
