// Download runs take turns. Two runs writing the same install folder at once
// would each hash bytes the other one is writing and record files that match
// neither manifest, so a run holds its turn from its first step to its answer.
#pragma once

#include <cstdint>
#include <string>

#include "utils/file_descriptor.hpp"

inline constexpr const char* download_lock_file_name = "download.lock";

class DownloadRunTurn {
 public:
  // Waits until every run of this process that arrived earlier has ended,
  // then until no other launcher process on this machine holds a turn (an
  // advisory lock on download.lock in the configuration folder). Prints
  // `waiting_line` once when it has to wait. Without a configuration folder
  // the runs of this process still take turns; a lock that cannot be taken
  // for another reason is reported on standard error, once per process, and
  // the run goes on without it.
  explicit DownloadRunTurn(const std::string& waiting_line);
  DownloadRunTurn(const DownloadRunTurn&) = delete;
  DownloadRunTurn& operator=(const DownloadRunTurn&) = delete;

 private:
  // A run's place among the runs of this process. Its end passes the turn
  // on, however the run ends, also when taking the turn itself failed.
  class Ticket {
   public:
    Ticket();
    ~Ticket();
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    // Waits for the ticket's turn: true when it had to.
    bool wait(const std::string& waiting_line);

   private:
    std::uint64_t number_;
  };

  Ticket ticket_;
  FileDescriptor lock_file_;  // closed first: closing it ends the lock
};
