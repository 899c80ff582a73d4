// start_download_for_specific_server: installs and repairs the game for the
// page. Every failure is printed and sent to the window as "download-error";
// none goes to the crash-report service. Each file is checked against the
// manifest's SHA-256 before it is recorded.
#include <chrono>
#include <filesystem>

#include "game_files/config_dir.hpp"
#include "game_files/debug_render.hpp"
#include "game_files/download_engine.hpp"
#include "game_files/download_run_turn.hpp"
#include "game_files/download_selection.hpp"
#include "game_files/manifest_fetch.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/sleeper.hpp"
#include "utils/json_string.hpp"
#include "utils/log_safe_text.hpp"
#include "utils/os_error.hpp"

namespace {

// Passed to fetch_manifest_checked as the name of the calling command.
constexpr std::string_view command_name = "start_download_for_specific_server";
// Heads every line that print writes, and also serves as the engine's print_prefix. The skip,
// missing and repair lines add it themselves.
constexpr std::string_view prefix = "start_download_for_specific_server: ";
// "download-complete" follows the final checkpoint after this pause.
constexpr std::chrono::milliseconds pause_before_complete{3000};

// The manifest path as it stands. Unlike debug_quote it adds no quoting, so network failures show
// the path bare.
std::string path_text(const EntryFacts& f) { return std::string(f.path); }

// The texts the download engine builds for each entry of this command. Paths the filesystem
// touches (refused, directory, full file path) go through debug_quote, while manifest paths in
// network and stream failures are shown bare.
constexpr DownloadRules specific_server_rules{
    .print_prefix = prefix,
    .failures = {{
        // refused_path
        {[](const EntryFacts& f) {
           return "Refused to download " + debug_quote(f.path) + ": the path leads outside the install directory";
         },
         true, false, true},
        // create_directory
        {[](const EntryFacts& f) { return "Failed to create directory " + debug_quote(f.directory) + ": " + f.error; },
         true, false, true},
        // no_response
        {[](const EntryFacts& f) { return "Failed to download " + path_text(f) + ": Network error - " + f.error; }, true,
         false, true},
        // bad_status
        {[](const EntryFacts& f) {
           // Example: a 404 with reason "Not Found" for a/b.pak gives "Failed to download a/b.pak:
           // HTTP 404 - Not Found".
           return "Failed to download " + path_text(f) + ": HTTP " + std::to_string(f.status) + " - " + f.reason;
         },
         true, false, true},
        // create_file
        {[](const EntryFacts& f) {
           return "Failed to create file " + debug_quote(f.full_path) + ": " + f.error +
                  " (Check permissions and disk space)";
         },
         true, false, true},
        // write_file
        {[](const EntryFacts& f) {
           return "Failed to write to file " + debug_quote(f.full_path) + ": " + f.error +
                  " (Check disk space and permissions)";
         },
         true, false, true},
        // read_body
        {[](const EntryFacts& f) { return "Failed to read download stream for " + path_text(f) + ": " + f.error; },
         true, false, true},
    }},
    .request_line =
        [](const EntryFacts& f) {
          return "Downloading legitimate game file " + path_text(f) + " from authorized server: " + f.url;
        },
    .skip_line =
        [](const EntryFacts& f) {
          return std::string(prefix) + "Skipping already completed file (full download): " + path_text(f);
        },
    .missing_line =
        [](const EntryFacts& f) {
          return std::string(prefix) + "File " + path_text(f) +
                 " was marked as completed but doesn't exist, will re-download";
        },
    .repair_line =
        [](const EntryFacts& f) { return std::string(prefix) + "Re-downloading file for repair: " + path_text(f); },
    .mismatch_text =
        [](const EntryFacts& f) {
          // The expected hash comes from the entry's facts and the actual one from the downloaded
          // bytes, both printed in full, e.g. "expected abc…, got def…".
          return "Downloaded file hash mismatch for " + path_text(f) + ": expected " + std::string(f.expected_hash) +
                 ", got " + f.actual_hash;
        },
};

// Every stdout line of this command passes through here, so all of them carry the same prefix.
void print(std::string_view line) { print_stdout(std::string(prefix) + std::string(line)); }

// Failures after the config load end here. The same text is printed, sent to the window as a JSON
// string under "download-error", and returned as the failed Status, so all three match.
Status report(const Window& window, std::string text) {
  print(text);
  emit_to_window(window, "download-error", json_string(text));
  return fail(std::move(text));
}

// Only describes the choice, while the URL itself comes from select_server_info. The names are
// compared exactly, so "Live" or "" get the defaulting line.
std::string server_line(const std::string& server_type) {
  if (server_type == "test") return "Using test server manifest";
  if (server_type == "development") return "Using development server manifest";
  if (server_type == "live") return "Using live server manifest";
  return "Unknown server type '" + server_type + "', defaulting to live";
}

// Handed to download_to_completion as explain_empty. Without a file list it gives the manifest's
// downloadable count. With one it lists the requested and the available paths, the base URL and
// any near matches, so a path spelled differently from the manifest can be spotted.
void print_empty_selection(const std::optional<FileList>& files, const Manifest& manifest) {
  if (!files) {
    print("No specific files requested, but manifest has " +
          std::to_string(count_downloadable_files(manifest.files)) + " files (excluding pelrune_login.cfg)");
    return;
  }
  std::vector<std::string> manifest_paths;
  for (const GameFile& entry : manifest.files) manifest_paths.push_back(entry.path);
  print("Requested files: " + debug_render(*files));
  print("Available manifest files: " + debug_render(manifest_paths));
  // The base URL can carry an access token, so it is printed through sanitize_url.
  print("Manifest base_url: '" + sanitize_url(manifest.base_url) + "'");
  if (const auto pairs = near_miss_pairs(*files, manifest.files); !pairs.empty())
    print("Found potential matches with path normalization: " + debug_render(pairs));
}

}  // namespace

Status start_download_for_specific_server(const Window& window, const std::string& install_path,
                                          const std::optional<FileList>& files, const std::string& server_type) {
  print_stdout("start_download_for_specific_server called with server_type: '" + server_type + "'");
  // Created before any other work and alive until the function returns. Its text is the line shown
  // while another download holds the turn.
  const DownloadRunTurn turn(std::string(prefix) + "Waiting for another download to finish");
  HttpClient client;
  auto config = load_server_config();
  if (!config) return fail(config.error());

  print("Using provided server type: " + server_type);
  const std::string& manifest_url = select_server_info(config.value(), server_type).manifest_url;
  print(server_line(server_type));
  const std::string fetching_line = "Fetching manifest from: " + sanitize_url_for_log(manifest_url);
  print(fetching_line);
  print(fetching_line);
  auto fetched = fetch_manifest_checked(client, manifest_url, command_name);
  // A manifest failure is printed, sent to the window and returned through report.
  if (!fetched) return report(window, fetched.error());
  const Manifest& manifest = fetched.value();

  std::error_code create_error;
  // The error_code overload reports failure in create_error instead of throwing. An install
  // directory that already exists is no error.
  std::filesystem::create_directories(install_path, create_error);
  if (create_error) {
    return report(window, "Failed to create install directory " + debug_quote(install_path) + ": " +
                              os_error_text(create_error) + " (Check permissions)");
  }

  // Built from the stored download state for this install path and server type. Its
  // completed_files list goes into the job below.
  WorkingState working = choose_working_state(get_download_state(), install_path, server_type);
  print(working.summary);

  // A file list means repair: only the listed entries are chosen. No list means a full install of
  // every manifest entry except the login configuration.
  const GameFileRefs selection =
      files ? select_repair_files(manifest.files, *files) : exclude_login_config_file(manifest.files);
  // The two flags are opposites. A full install skips files already recorded as complete, while a
  // repair downloads recorded files again.
  const DownloadJob job{window,
                        client,
                        install_path,
                        server_type,
                        manifest.base_url,
                        selection,
                        working.state.completed_files,
                        /*skip_recorded_files=*/!files.has_value(),
                        /*repair_recorded_files=*/files.has_value()};
  const auto explain_empty = [&] { print_empty_selection(files, manifest); };
  // A failed run returns its Status unchanged, without going through report here.
  if (Status run = download_to_completion(specific_server_rules, job, manifest.files, files, explain_empty); !run)
    return run;
  // The state line is printed only when launcher_config_dir yields a directory.
  if (launcher_config_dir()) print("Updated state file with server_type: " + server_type);
  // This call blocks for pause_before_complete (3000 ms) before the window hears of completion.
  sleep_for(pause_before_complete);
  // The event's payload is the JSON literal null.
  emit_to_window(window, "download-complete", "null");
  print("Emitted download-complete event");
  print("Download completed successfully for server: " + server_type);
  return success();
}
