// The download engine that both download commands run: it streams each
// selected manifest entry from the base URL into the install directory, one
// after the other, reports progress per chunk and records every finished file
// in the install state (DownloadCheckpoints says when that is written).
//
// A download is a sink (a temporary file that replaces the game file once the
// body is complete, see PartFile) plus a chain of checks over the bytes as
// they pass. What differs between the commands (their texts, which
// failures are printed, captured or sent to the window, whether the file's
// hash is checked) comes from their own DownloadRules table.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_files/download_selection.hpp"
#include "net/http_client.hpp"
#include "game_files/model.hpp"
#include "runtime/command_request.hpp"
#include "utils/result.hpp"

// What a text can name about the entry in hand.
struct EntryFacts {
  std::string_view path;      // as the manifest spells it
  std::string full_path;      // the install directory joined with the path
  std::string directory;      // the parent directory of full_path
  std::string url;            // the file URL, sanitised for printing
  std::string error;          // the HTTP client's or the system's description
  int status = 0;             // and its reason phrase, "Unknown error" when
  std::string reason;         //   the status has no standard one
  std::string_view expected_hash;
  std::string actual_hash;
};

using EntryText = std::string (*)(const EntryFacts& facts);

// The failures that end a run, in the order of an entry's steps.
enum class EntryFailure {
  refused_path,      // the manifest path leads outside the install directory
  create_directory,  // the file's parent directory
  no_response,
  bad_status,        // outside 200 to 299; the file is left untouched
  create_file,
  write_file,
  read_body,
};
inline constexpr std::size_t entry_failure_count = 7;

// How a failure is reported before its text ends the run, in this order:
// printed after the rules' prefix, captured at error level, sent to the
// window as "download-error".
struct FailureRule {
  EntryText text;
  bool print;
  bool capture;
  bool event;
};

struct DownloadRules {
  std::string_view print_prefix;  // before printed failure and mismatch texts
  std::array<FailureRule, entry_failure_count> failures;  // indexed by EntryFailure
  // Whole printed lines.
  EntryText request_line;  // before each file request
  EntryText skip_line;     // recorded and present: not fetched again
  EntryText missing_line;  // recorded but gone: fetched again
  EntryText repair_line;   // recorded, yet requested again (null when never)
  // With a mismatch text, each file's SHA-256 must equal the manifest's hash
  // before it is recorded; a mismatch is printed and left as a breadcrumb
  // (no category), and the run goes on. Null: no hash check.
  EntryText mismatch_text;
};

struct DownloadJob {
  const Window& window;
  HttpClient& client;
  const std::string& install_path;
  const std::string& server_type;  // recorded by the checkpoints
  const std::string& base_url;
  const GameFileRefs& selection;
  std::vector<std::string>& completed_files;
  bool skip_recorded_files;    // recorded and present: skipped
  bool repair_recorded_files;  // recorded: dropped from the record and fetched again
};

// How both commands finish once they hold the manifest and the selection:
// the selection is announced or, when empty, explained by `explain_empty`
// (when given) and reported as "download-error". It is then downloaded in
// order: a failure is reported by the rules and its text ends the run, files
// finished before it stay recorded and are written before the run ends,
// whichever way it ends (a failed file's part file is removed before that
// write, so a full disk has room for it). At the end the state is saved
// complete.
//
// Each folder that receives a file first loses the part files that processes
// which no longer run left there, except files the manifest lists. A body
// that announces no length fails as a broken transfer (read_body) once it
// passes twice the entry's manifest size plus 64 MiB.
Status download_to_completion(const DownloadRules& rules, const DownloadJob& job,
                              const std::vector<GameFile>& manifest_files,
                              const std::optional<std::vector<std::string>>& requested,
                              const std::function<void()>& explain_empty = {});

// The install state a run continues, and the line that tells which it is.
struct WorkingState {
  DownloadState state;
  std::string summary;
};
// The stored state is taken over whole when its install path and server type
// equal the run's byte for byte; otherwise the run starts a new one.
WorkingState choose_working_state(std::optional<DownloadState> stored, const std::string& install_path,
                                  const std::string& server_type);
