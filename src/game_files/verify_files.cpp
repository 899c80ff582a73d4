// The sequential, cancellable verification command.
#include <variant>

#include "game_files/config_dir.hpp"
#include "game_files/download_state.hpp"
#include "utils/file_io.hpp"
#include "net/http_client.hpp"
#include "game_files/manifest_fetch.hpp"
#include "game_files/server_config.hpp"
#include "game_files/state_install_path.hpp"
#include "game_files/verification.hpp"
#include "game_files/verification_flag.hpp"
#include "game_files/verification_runs.hpp"
#include "runtime/captured_failure.hpp"
#include "game_files/commands.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"

namespace {

// Reads download_state.json as raw text through find_state_install_path rather than the typed
// reader, so a state the typed reader rejects can still give its path. Each failure is returned
// through captured_failure with its own message.
Result<std::string> install_path_from_state() {
  auto config_dir = launcher_config_dir();
  if (!config_dir) return captured_failure("No install state found - unable to locate project directories");
  auto text = read_text_file(*config_dir / download_state_file_name);
  if (!text) return captured_failure("No install state found for verification");
  auto found = find_state_install_path(text.value());
  switch (found.outcome) {
    case StateInstallPath::Outcome::not_json:
      return captured_failure("Could not parse download state file for verification");
    case StateInstallPath::Outcome::absent:
      return captured_failure("No install_path found in download state for verification");
    case StateInstallPath::Outcome::found:
      break;
  }
  return std::move(found.install_path);
}

// The recorded server type; "live" without a state or with an empty one.
std::string recorded_server_type() {
  auto state = get_download_state();
  return state && !state->server_type.empty() ? state->server_type : "live";
}

}  // namespace

Result<FileList> verify_files(const Window& window, const std::optional<std::string>& install_path_argument) {
  // Cleared first, so a cancel left over from an earlier run does not stop this one at its first
  // entry.
  verification_cancelled.exchange(false);
  print_stdout("Starting verification, cancellation token reset");
  add_crash_breadcrumb("verification", "Starting file verification");

  // An explicit install path wins, and the state file is read only when none was given.
  auto install_path = install_path_argument ? Result<std::string>(*install_path_argument) : install_path_from_state();
  if (!install_path) return fail(install_path.error());
  auto config = load_server_config();
  if (!config) return fail(config.error());
  // The server comes from the recorded state, not from the caller.
  const std::string server_type = recorded_server_type();
  const ServerInfo& server = select_server_info(config.value(), server_type);

  HttpClient client;
  auto fetched = fetch_manifest(client, server.manifest_url, server_type);
  // fetch_manifest returns a variant. The request kind gets the fetch message, and any other kind
  // gets the parse message.
  if (const auto* failure = std::get_if<ManifestFetchError>(&fetched)) {
    const bool request_failed = failure->kind == ManifestFetchError::Kind::request;
    return captured_failure((request_failed ? "Failed to fetch manifest for verification: "
                                            : "Failed to parse manifest JSON for verification: ") +
                            failure->error);
  }
  const Manifest& manifest = std::get<Manifest>(fetched);

  // user.cfg and the login configuration are left out. For example, 120 manifest entries with both
  // present give "Will verify 118 out of 120".
  const auto entries = exclude_user_config_files(manifest.files);
  const std::string n = std::to_string(entries.size());
  print_stdout("verify_files: Will verify " + n + " out of " + std::to_string(manifest.files.size()) +
               " total files");
  auto mismatches = check_files_in_order(install_path.value(), entries, window);
  // A cancelled run returns only this error, and the partial list is dropped.
  if (!mismatches) return fail("Verification cancelled");

  const std::string m = std::to_string(mismatches->size());
  print_stdout("verify_files: Verification completed. " + m + " out of " + n + " files need updating");
  add_crash_breadcrumb("verification", "File verification completed: " + m + "/" + n + " files need updating");
  return std::move(*mismatches);
}
