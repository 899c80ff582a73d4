// Download runs take turns. Two runs writing the same install folder at once
// would each hash bytes the other one is writing and record files that match
// neither manifest, so a run holds its turn from its first step to its answer.
#pragma once

#include <string>

#include "utils/file_descriptor.hpp"

inline constexpr const char* download_lock_file_name = "download.lock";

class DownloadRunTurn {
 public:
  // Waits until every run of this process that arrived earlier has ended,
  // then until no other launcher process on this machine holds a turn (an
  // advisory lock on download.lock in the configuration folder). Prints
  // `waiting_line` once when it has to wait. Without a configuration folder
  // the runs of this process still take turns.
  explicit DownloadRunTurn(const std::string& waiting_line);
  ~DownloadRunTurn();
  DownloadRunTurn(const DownloadRunTurn&) = delete;
  DownloadRunTurn& operator=(const DownloadRunTurn&) = delete;

 private:
  FileDescriptor lock_file_;
};
