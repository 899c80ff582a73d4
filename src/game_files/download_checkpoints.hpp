// The record of one download run: its list of completed files and the
// checkpoints that write it to download_state.json.
//
// Rewriting the whole list after every file made an install of many small
// files cost the square of their count, so a finished file is written at once
// only when the last write is at least `interval` old, and otherwise as soon
// as it is, which the run checks while its transfers run, also while they
// wait for bytes; a kill then loses at most the files of that moment, which
// the next run fetches again. A write that fails (a full disk) stays due. Every
// write replaces the file whole, so it always parses.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game_files/completed_list.hpp"

class DownloadCheckpoints {
 public:
  static constexpr std::chrono::milliseconds interval{250};

  // Works on the run's list `completed_files` (see CompletedList).
  DownloadCheckpoints(const std::string& install_path, std::vector<std::string>& completed_files,
                      const std::string& server_type);
  // Writes what is due, whichever way the run ends.
  ~DownloadCheckpoints();
  DownloadCheckpoints(const DownloadCheckpoints&) = delete;
  DownloadCheckpoints& operator=(const DownloadCheckpoints&) = delete;

  bool recorded(const std::string& path) const { return completed_.contains(path); }
  // Drops every copy of the path from the list: the number dropped.
  std::size_t forget(const std::string& path);
  // Puts a finished file at its name by `place` (0, or the errno) and, once
  // it is there, appends its path to the list, so the exit path never sees
  // the one without the other: 0, or place's errno.
  int record_placed(const std::string& path, const std::function<int()>& place);

  // Writes what is due once the last write, or attempt, is `interval` old.
  void write_when_due();
  // Writes what is due, `complete` false: before a run ends early.
  void flush();
  // Writes the list with `complete` true: after the run's last entry.
  void finish();

 private:
  friend void end_download_runs_at_exit();

  // Holding the runs' lock: writes the list, clearing what is due on success.
  void write();
  // Holding the runs' lock: writes the list, changing nothing; whether it was written.
  bool save();

  const std::string& install_path_;
  const std::string& server_type_;
  CompletedList completed_;
  bool complete_ = false;
  // Changed only by the run's own thread, holding the runs' lock.
  bool due_ = false;
  std::optional<std::chrono::steady_clock::time_point> last_attempt_;
};

// For a process that ends at once (the window closed during a download):
// waits for any run that is recording a file or writing its checkpoint, keeps
// every run from doing either from then on, removes the part files being
// written (PartFile), so a full disk has room again, and writes what each run
// has due. Call it only right before ending the process.
void end_download_runs_at_exit();
