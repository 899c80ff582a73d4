/*
 * Downloads the selected manifest entries one after another, building a fresh EntryRun for each so
 * that every entry starts with empty facts. Each run resolves the install path, settles what the
 * checkpoint record says about the file, creates its folder and clears leftover part files there.
 * It then streams the body into a PartFile, hashing it along the way when the rules ask for that,
 * and puts the finished file in place. The DownloadCheckpoints and LeftoverPartFiles objects live
 * across all entries of a run. Any failure flushes the checkpoints before it is reported through
 * the rules table, and only a run that reaches the end calls finish.
 */
#include "game_files/download_engine.hpp"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

#include "game_files/debug_render.hpp"
#include "game_files/download_checkpoints.hpp"
#include "game_files/manifest_path.hpp"
#include "game_files/model_json.hpp"
#include "game_files/part_file.hpp"
#include "utils/sha256_hasher.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "utils/json_string.hpp"
#include "utils/log_safe_text.hpp"
#include "utils/os_error.hpp"

namespace fs = std::filesystem;

namespace {

// A body that announces no length may pass the manifest's size (the hash
// decides), but not without bound: an endless one would fill the disk.
constexpr std::uint64_t unannounced_body_slack = std::uint64_t{64} << 20;

// Gives twice the manifest size plus 64 MiB: an entry listed at 10 MiB (10485760 bytes) may stream
// up to 88080384 bytes. It returns nothing when that sum would not fit in size_t, and the request
// option is then left empty.
std::optional<std::size_t> unannounced_body_limit(std::uint64_t manifest_size) {
  constexpr std::uint64_t most = std::numeric_limits<std::size_t>::max();
  if (manifest_size > (most - unannounced_body_slack) / 2) return std::nullopt;
  return static_cast<std::size_t>(2 * manifest_size + unannounced_body_slack);
}

// Carries one entry through resolve, check, fetch and place. Only the facts_ it collects on the
// way feed the texts of the rules.
class EntryRun {
 public:
  EntryRun(const DownloadRules& rules, const DownloadJob& job, DownloadCheckpoints& checkpoints,
           LeftoverPartFiles& leftovers, std::size_t index)
      : rules_(rules),
        job_(job),
        checkpoints_(checkpoints),
        leftovers_(leftovers),
        entry_(*job.selection[index]),
        index_(index) {
    // The path is set first so that even a refused_path text can name it. It is a view into the
    // manifest entry, which must outlive the run.
    facts_.path = entry_.path;
  }

  // Fetches the entry unless it is skipped; an error ends the whole run.
  Status run() {
    // A path that install_file_path will not accept ends the run before anything on disk is
    // touched.
    const std::optional<fs::path> full_path = install_file_path(job_.install_path, entry_.path);
    if (!full_path) return failure(EntryFailure::refused_path);
    facts_.full_path = full_path->string();

    // There are three cases for a recorded file. If it is present and skipping is on, nothing is
    // fetched. If it is gone, it is dropped from the record and fetched. If it is present and
    // skipping is off, it falls through to the repair check and is fetched.
    if (checkpoints_.recorded(entry_.path)) {
      std::error_code ignored;
      const bool present = fs::exists(*full_path, ignored);
      if (present && job_.skip_recorded_files) {
        print_stdout(rules_.skip_line(facts_));
        return success();
      }
      if (!present) {
        print_stdout(rules_.missing_line(facts_));
        checkpoints_.forget(entry_.path);
      }
    }
    // The repair line is printed only when forget reports that it removed something.
    if (job_.repair_recorded_files && checkpoints_.forget(entry_.path) > 0) print_stdout(rules_.repair_line(facts_));

    // Errors go into facts_ so that the create_directory text can name the folder and the system's
    // reason.
    if (const fs::path parent = full_path->parent_path(); !parent.empty()) {
      std::error_code error;
      fs::create_directories(parent, error);
      if (error) {
        facts_.directory = parent.string();
        facts_.error = os_error_text(error);
        return failure(EntryFailure::create_directory);
      }
    }
    // Runs only after the folder exists, and before this entry's own part file is created in it.
    leftovers_.remove_from(full_path->parent_path());
    // Reported once fetch has removed its part file, so the run's last
    // checkpoint has the room that file held on a full disk.
    if (const std::optional<EntryFailure> failed = fetch(*full_path)) return failure(*failed);
    return success();
  }

 private:
  std::optional<EntryFailure> fetch(const fs::path& full_path) {
    const std::string url = job_.base_url + "/" + entry_.path;
    facts_.url = sanitize_url(url);
    print_stdout(rules_.request_line(facts_));

    PartFile part(full_path);
    int open_error = 0;
    int write_error = 0;
    // The position is one-based, so the third of five entries reports 3 of 5.
    DownloadProgress progress{entry_.path, 0, 0, index_ + 1, job_.selection.size()};
    std::optional<Sha256> hasher;
    // A hasher exists only when the rules carry a mismatch text, so commands without one skip
    // hashing entirely.
    if (rules_.mismatch_text) hasher.emplace();

    // The part file is opened only after a success status, so a bad status leaves the game file
    // and the disk untouched. Without a Content-Length header, the progress total falls back to
    // the manifest size.
    auto open_after_success = [&](const HttpResponseHead& head) {
      if (!head.success()) return false;
      progress.total_bytes = head.content_length.value_or(entry_.size);
      open_error = part.open();
      return open_error == 0;
    };
    // Every chunk is written whole before the next is read, without buffering
    // of its own, so a failed write names the chunk that failed.
    auto write_chunk = [&](std::string_view chunk) {
      // A failed write keeps its error code, so the checks after the stream report write_file
      // rather than a broken body.
      write_error = part.write(chunk);
      if (write_error != 0) return false;
      if (hasher) hasher->update(chunk);
      progress.bytes_downloaded += chunk.size();
      emit_to_window(job_.window, "download-progress", serialize_download_progress(progress));
      return true;
    };
    HttpRequestOptions options;
    options.max_unannounced_stream_bytes = unannounced_body_limit(entry_.size);
    // The last file's checkpoint falls due while this one arrives, or stalls.
    options.heartbeat = [this] { checkpoints_.write_when_due(); };
    auto response = job_.client.get_stream(url, options, open_after_success, write_chunk);

    // The checks run in the order of the entry's steps, and the first one that applies names the
    // failure. A write error is checked before a broken end, because stopping a write can also
    // leave the stream broken.
    if (!response) {
      facts_.error = response.error();
      return EntryFailure::no_response;
    }
    const HttpStreamResponse& outcome = response.value();
    if (!outcome.head.success()) {
      facts_.status = outcome.head.status;
      // For example, status 418 with no standard phrase reads "Unknown error".
      facts_.reason = std::string(standard_reason_phrase(outcome.head.status).value_or("Unknown error"));
      return EntryFailure::bad_status;
    }
    if (open_error != 0) {
      facts_.error = os_error_text(open_error);
      return EntryFailure::create_file;
    }
    if (write_error != 0) {
      facts_.error = os_error_text(write_error);
      return EntryFailure::write_file;
    }
    if (outcome.end == HttpStreamResponse::End::broken) {
      facts_.error = outcome.error;
      return EntryFailure::read_body;
    }

    if (hasher) {
      facts_.expected_hash = entry_.hash;
      facts_.actual_hash = hasher->finish_hex();
    }
    // With no hasher this is always true, and the comparison is an exact string match against the
    // manifest's hash.
    const bool hash_matches = !hasher || facts_.actual_hash == entry_.hash;
    const auto place = [&part] { return part.replace_target(); };
    // A file that fails the hash check still takes its place, unrecorded.
    if (const int error = hash_matches ? checkpoints_.record_placed(entry_.path, place) : place()) {
      facts_.error = os_error_text(error);
      return EntryFailure::create_file;
    }
    if (!hash_matches) {
      const std::string text = rules_.mismatch_text(facts_);
      print_stdout(std::string(rules_.print_prefix) + text);
      // Left as a breadcrumb with no category, and the run goes on to the next entry.
      add_crash_breadcrumb(std::nullopt, text);
    }
    return std::nullopt;
  }

  // The flush comes before reporting, so files finished earlier are saved even though this failure
  // ends the run. The rule is looked up by the enum's numeric value in the seven-entry table.
  Status failure(EntryFailure kind) {
    checkpoints_.flush();
    const FailureRule& rule = rules_.failures[static_cast<std::size_t>(kind)];
    std::string text = rule.text(facts_);
    if (rule.print) print_stdout(std::string(rules_.print_prefix) + text);
    if (rule.capture) capture_crash_message(text, CrashLevel::error);
    if (rule.event) emit_to_window(job_.window, "download-error", json_string(text));
    return fail(std::move(text));
  }

  const DownloadRules& rules_;
  const DownloadJob& job_;
  DownloadCheckpoints& checkpoints_;
  LeftoverPartFiles& leftovers_;
  const GameFile& entry_;
  std::size_t index_;
  EntryFacts facts_;
};

// The manifest paths in selection order, used only for the announcement line.
std::vector<std::string> paths_of(const GameFileRefs& selection) {
  std::vector<std::string> paths;
  paths.reserve(selection.size());
  for (const GameFile* entry : selection) paths.push_back(entry->path);
  return paths;
}

}  // namespace

Status download_to_completion(const DownloadRules& rules, const DownloadJob& job,
                              const std::vector<GameFile>& manifest_files,
                              const std::optional<std::vector<std::string>>& requested,
                              const std::function<void()>& explain_empty) {
  const std::string prefix(rules.print_prefix);
  // The counts differ only when the manifest lists the login configuration, which the selection
  // never contains.
  if (count_downloadable_files(manifest_files) != manifest_files.size())
    print_stdout(prefix + "Excluding pelrune_login.cfg from download as it's managed locally by the launcher");
  if (job.selection.empty()) {
    if (explain_empty) explain_empty();
    emit_to_window(job.window, "download-error",
                   json_string("No files to download. Check that the manifest contains the requested files and "
                               "base_url is set. Requested: " +
                               debug_render(requested)));
    // The window event includes the requested names, while the returned text does not.
    return fail("No files to download. Manifest may be missing entries or base_url.");
  }
  print_stdout(prefix + "Files to download: " + debug_render(paths_of(job.selection)));

  // The checkpoints work on the job's completed_files by reference, so the caller's list reflects
  // every file recorded during the run.
  DownloadCheckpoints checkpoints(job.install_path, job.completed_files, job.server_type);
  LeftoverPartFiles leftovers(job.install_path, manifest_files);
  for (std::size_t i = 0; i < job.selection.size(); ++i) {
    Status entry = EntryRun(rules, job, checkpoints, leftovers, i).run();
    // The first failing entry ends the loop. Its failure path has already flushed the checkpoints,
    // so finish is not reached.
    if (!entry) return entry;
  }
  // Reached only when every entry was fetched or skipped, and saves the state as complete.
  checkpoints.finish();
  return success();
}

WorkingState choose_working_state(std::optional<DownloadState> stored, const std::string& install_path,
                                  const std::string& server_type) {
  // The stored state is reused whole, with all its completed files, only when both strings match
  // byte for byte.
  if (stored && stored->install_path == install_path && stored->server_type == server_type) {
    std::string summary =
        "Using existing state with " + std::to_string(stored->completed_files.size()) + " completed files";
    return {std::move(*stored), std::move(summary)};
  }
  DownloadState fresh;
  fresh.install_path = install_path;
  fresh.server_type = server_type;
  // The summary tells a mismatched stored state apart from having none at all.
  return {std::move(fresh), stored ? "Creating new state due to path/server mismatch"
                                   : "No existing state found, creating new state"};
}
