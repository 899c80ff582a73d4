// download_state.json: the install state, written whole (indented) by the
// commands and as compact checkpoints by the download runs.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game_files/completed_list.hpp"
#include "game_files/model.hpp"

inline constexpr const char* download_state_file_name = "download_state.json";

// Writes the 4-key compact checkpoint; never fails and reports nothing.
void save_download_checkpoint(const std::string& install_path, const std::vector<std::string>& completed_files,
                              bool complete, const std::string& server_type);

// The checkpoints of one download run. Rewriting the whole list after every
// file made an install of many small files cost the square of their count,
// so a finished file is written at once only when the last checkpoint is at
// least `interval` old, and otherwise as soon as it is, which the run checks
// while the next file's transfer runs, also while it waits for bytes; a kill
// then loses at most the files of that moment, which the next run fetches
// again. Every write replaces the file whole, so it always parses.
class DownloadCheckpoints {
 public:
  static constexpr std::chrono::milliseconds interval{250};

  // `completed_files` is the run's list, read at every write.
  DownloadCheckpoints(const std::string& install_path, CompletedList& completed_files, const std::string& server_type);
  // Writes what is not yet written, whichever way the run ends.
  ~DownloadCheckpoints();
  DownloadCheckpoints(const DownloadCheckpoints&) = delete;
  DownloadCheckpoints& operator=(const DownloadCheckpoints&) = delete;

  // The list has grown by a finished file.
  void file_recorded();
  // Writes what is not yet written once the last checkpoint is `interval` old.
  void write_when_due();
  // Writes what is not yet written, `complete` false: before a run ends early.
  void flush();
  // Writes the list with `complete` true: after the run's last entry.
  void finish();

 private:
  void write(bool complete);

  const std::string& install_path_;
  CompletedList& completed_files_;
  const std::string& server_type_;
  bool unwritten_ = false;
  std::optional<std::chrono::steady_clock::time_point> last_write_;
};

// Held around every read-modify-write cycle of download_state.json.
std::mutex& download_state_lock();
