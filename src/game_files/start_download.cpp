// start_download: the download command that reports its failures to the
// crash-report service. The page itself uses
// start_download_for_specific_server.
#include <filesystem>
#include <variant>

#include "game_files/debug_render.hpp"
#include "game_files/download_engine.hpp"
#include "game_files/download_run_turn.hpp"
#include "game_files/download_selection.hpp"
#include "game_files/manifest_fetch.hpp"
#include "game_files/server_config.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "utils/log_safe_text.hpp"
#include "utils/os_error.hpp"

namespace {

// Every breadcrumb of this command is filed under this category, both the start and the success.
constexpr std::string_view breadcrumb_category = "download";

// Wraps text in single quotes with no escaping, for the directory and file paths in the failure
// texts.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Failures are captured; only the request and status failures reach the
// window, so that is where a refused path goes too.
constexpr DownloadRules start_download_rules{
    .print_prefix = "",
    .failures = {{
        // refused_path
        {[](const EntryFacts& f) {
           // Only this text passes the path through debug_quote; the texts below print f.path as
           // it stands.
           return "Refused to download " + debug_quote(f.path) + ": the path leads outside the install directory";
         },
         false, true, true},
        // create_directory
        {[](const EntryFacts& f) {
           return "Failed to create directory for file " + quoted(f.directory) + ": " + f.error + ". Check permissions.";
         },
         false, true, false},
        // no_response
        {[](const EntryFacts& f) { return "Failed to download " + std::string(f.path) + ": " + f.error; }, false, true,
         true},
        // bad_status
        {[](const EntryFacts& f) {
           return "Failed to download " + std::string(f.path) + ": HTTP " + std::to_string(f.status) + " - " + f.reason;
         },
         false, true, true},
        // create_file
        {[](const EntryFacts& f) {
           return "Failed to create file " + quoted(f.full_path) + ": " + f.error + ". Check permissions and disk space.";
         },
         false, true, false},
        // write_file
        {[](const EntryFacts& f) {
           return "Failed to write to file " + quoted(f.full_path) + ": " + f.error +
                  ". Check disk space and permissions.";
         },
         false, true, false},
        // read_body
        {[](const EntryFacts& f) { return "Failed to download chunk for file '" + std::string(f.path) + "': " + f.error; },
         false, true, false},
    }},
    .request_line =
        [](const EntryFacts& f) {
          // The request line shows f.url as it is, while the manifest URL in the fetch failures
          // passes through sanitize_url_for_log first.
          return "Downloading legitimate game file " + std::string(f.path) + " from authorized server: " + f.url;
        },
    .skip_line = [](const EntryFacts& f) { return "Skipping already downloaded file: " + std::string(f.path); },
    .missing_line =
        [](const EntryFacts& f) {
          return "File " + std::string(f.path) + " was marked as completed but doesn't exist, will re-download";
        },
    .repair_line = nullptr,
    .mismatch_text = nullptr,
};

void capture(const std::string& text) { capture_crash_message(text, CrashLevel::error); }

}  // namespace

Status start_download(const Window& window, const std::string& install_path, const std::optional<FileList>& files,
                      const std::optional<std::string>& requested_server_type) {
  add_crash_breadcrumb(breadcrumb_category, "Starting download to " + install_path);
  // The turn is held until the function returns, whatever the outcome, so the config load, the
  // manifest fetch and the run below all happen inside it.
  const DownloadRunTurn turn("start_download: Waiting for another download to finish");
  HttpClient client;
  // Loading may replace an unparsable config file with the defaults; only a load that fails
  // outright stops the download.
  auto config = load_server_config();
  if (!config) return fail(config.error());

  std::string server_type;
  // An explicit server type wins; otherwise the stored state's type is used when it is non-empty,
  // else "live". With no argument and a stored state whose server_type is empty, the run goes to
  // "live".
  if (requested_server_type) {
    print_stdout("start_download: Using provided server type: " + *requested_server_type);
    server_type = *requested_server_type;
  } else {
    print_stdout("start_download: No server type provided, loading from state");
    const auto stored = get_download_state();
    server_type = stored && !stored->server_type.empty() ? stored->server_type : "live";
  }

  const std::string& manifest_url = select_server_info(config.value(), server_type).manifest_url;
  auto fetched = fetch_manifest(client, manifest_url, server_type);
  // Both kinds of failure carry the sanitized URL, and the same text is captured for the crash
  // report and returned to the caller.
  if (const auto* error = std::get_if<ManifestFetchError>(&fetched)) {
    const std::string url = sanitize_url_for_log(manifest_url);
    const std::string text = error->kind == ManifestFetchError::Kind::request
                                 ? "Failed to fetch manifest from '" + url + "': " + error->error +
                                       ". Check network connection."
                                 : "Failed to parse manifest JSON from '" + url + "': " + error->error +
                                       ". Server may be returning invalid data.";
    capture(text);
    return fail(text);
  }
  const Manifest& manifest = std::get<Manifest>(fetched);

  print_stdout("Installation Path: " + debug_quote(install_path));
  // The stored state is read again here, after the manifest fetch; working.state.completed_files
  // is what the job below gets as the record of finished files.
  WorkingState working = choose_working_state(get_download_state(), install_path, server_type);
  print_stdout(working.summary);

  std::error_code create_error;
  // The install folder is made only after the manifest has arrived, so a failed fetch leaves no
  // new folder behind.
  std::filesystem::create_directories(install_path, create_error);
  if (create_error) {
    const std::string text = "Failed to create install directory " + quoted(install_path) + ": " +
                             os_error_text(create_error) + ". Check permissions and ensure the path is accessible.";
    capture(text);
    return fail(text);
  }

  // With no file list, every manifest file except the login config file is selected; with one,
  // only the requested files are selected.
  const GameFileRefs selection =
      files ? select_requested_files(manifest.files, *files) : exclude_login_config_file(manifest.files);
  // Files already recorded as completed are skipped rather than repaired.
  const DownloadJob job{window,
                        client,
                        install_path,
                        server_type,
                        manifest.base_url,
                        selection,
                        working.state.completed_files,
                        /*skip_recorded_files=*/true,
                        /*repair_recorded_files=*/false};
  // The run's failure status is returned as it is; its reporting follows start_download_rules, so
  // nothing more is captured here.
  if (Status run = download_to_completion(start_download_rules, job, manifest.files, files); !run) return run;
  // The count is read from working.state.completed_files after the run has finished.
  add_crash_breadcrumb(breadcrumb_category, "Download completed successfully with " +
                                                std::to_string(working.state.completed_files.size()) + " files");
  return success();
}
