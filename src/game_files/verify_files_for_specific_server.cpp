// The parallel verification the front end runs, and the forced one it runs
// after the install directory changed.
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
#include "utils/log_safe_text.hpp"

namespace {

// Every trace line carries the command's name as its prefix.
void trace(std::string_view line) { print_stdout("verify_files_for_specific_server: " + std::string(line)); }

// Any byte above space except a quote or backslash, so a URL stops where its JSON string could end
// or escape. The unsigned cast keeps bytes 0x80 and up inside the URL.
bool is_url_character(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) > ' '; }
bool is_scheme_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// The state file holds the manifest's base URL, which may carry an access
// token: every URL in the text is printed through sanitize_url. A URL runs
// up to the end of its JSON string; escapes inside it are kept with it.
std::string sanitize_urls_in(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t mark = text.find("://"); mark != std::string_view::npos; mark = text.find("://", mark + 3)) {
    std::size_t start = mark;
    while (start > copied && is_scheme_character(text[start - 1])) --start;
    // A :// with no scheme characters before it, or whose scheme lies in text already copied, is
    // left as it is.
    if (start == mark) continue;
    std::size_t end = mark + 3;
    // A backslash advances two bytes, so an escaped quote does not end the URL. A backslash as the
    // very last byte ends it instead.
    while (end < text.size() && (is_url_character(text[end]) || (text[end] == '\\' && end + 1 < text.size())))
      end += text[end] == '\\' ? 2 : 1;
    out.append(text.substr(copied, start - copied));
    out.append(sanitize_url(text.substr(start, end - start)));
    copied = end;
    // The next search starts at end, so a :// inside a URL already sanitized is not handled twice.
    mark = end - 3;
  }
  // The text after the last URL, or all of it when none was found.
  out.append(text.substr(copied));
  return out;
}

// A missing config directory or an unreadable file is captured with its own detail but returned as
// the plain "No install state found". The raw text is traced only after every URL in it is
// sanitized.
Result<std::string> install_path_from_state() {
  auto config_dir = launcher_config_dir();
  if (!config_dir) {
    capture_crash_message("No install state found - project directories unavailable", CrashLevel::error);
    return fail("No install state found");
  }
  const std::string state_file = (*config_dir / download_state_file_name).string();
  auto text = read_text_file(state_file);
  if (!text) {
    capture_crash_message("Could not read state file for specific server verification: " + state_file,
                          CrashLevel::error);
    trace("Could not read state file: " + state_file);
    return fail("No install state found");
  }
  trace("Read state file content: " + sanitize_urls_in(text.value()));
  auto found = find_state_install_path(text.value());
  switch (found.outcome) {
    case StateInstallPath::Outcome::not_json:
      return captured_failure("Could not parse state file for specific server verification");
    case StateInstallPath::Outcome::absent:
      return captured_failure("No install_path found in state for specific server verification");
    case StateInstallPath::Outcome::found:
      break;
  }
  trace("Loaded install path from state: " + found.install_path);
  return std::move(found.install_path);
}

// Only prints; select_server_info picks the URL. The manifest URLs are logged through
// sanitize_url_for_log.
void trace_server_choice(const ServerConfig& config, const std::string& server_type) {
  trace("Using provided server type: '" + server_type + "'");
  trace("Available server configs:");
  print_stdout("  test: " + sanitize_url_for_log(config.test.manifest_url));
  print_stdout("  live: " + sanitize_url_for_log(config.live.manifest_url));
  if (server_type == "test" || server_type == "live" || server_type == "development")
    trace("Matched '" + server_type + "' server");
  else
    trace("Unknown server type '" + server_type + "', defaulting to live");
}

}  // namespace

Result<FileList> verify_files_for_specific_server(const Window& window,
                                                  const std::optional<std::string>& install_path_argument,
                                                  const std::string& server_type) {
  // Cleared first, so a cancel left from an earlier run does not end this one at once.
  verification_cancelled.exchange(false);
  trace("Starting verification, cancellation token reset");

  // An explicit install path wins, and the state file is read only without one.
  if (install_path_argument) trace("Using provided install path: " + *install_path_argument);
  auto install_path = install_path_argument ? Result<std::string>(*install_path_argument) : install_path_from_state();
  if (!install_path) return fail(install_path.error());
  auto config = load_server_config();
  if (!config) return fail(config.error());

  trace_server_choice(config.value(), server_type);
  const std::string manifest_url = select_server_info(config.value(), server_type).manifest_url;
  const std::string logged_url = sanitize_url_for_log(manifest_url);
  trace("Final manifest URL: " + logged_url);
  HttpClient client;
  trace("Fetching manifest from: " + logged_url);
  auto manifest = fetch_manifest_checked(client, manifest_url, "verify_files_for_specific_server");
  // A failed fetch is captured, traced and returned, all with the same text.
  if (!manifest) {
    capture_crash_message(manifest.error(), CrashLevel::error);
    trace(manifest.error());
    return fail(manifest.error());
  }

  const auto entries = exclude_user_config_files(manifest.value().files);
  const std::string n = std::to_string(entries.size());
  trace("Will verify " + n + " out of " + std::to_string(manifest.value().files.size()) + " total files");
  // Runs on the shared worker pool, so the list comes back in completion order, not manifest
  // order.
  auto mismatches = check_files_in_parallel(install_path.value(), entries, window);
  if (!mismatches) {
    trace("Verification was cancelled, returning error");
    return fail("Verification cancelled");
  }
  trace("Verification completed. " + std::to_string(mismatches->size()) + " out of " + n +
        " files need updating");
  return std::move(*mismatches);
}

// Needs a typed download state and passes its install path as an explicit argument, so the callee
// never reads the state file itself. The flag is cleared here and again by the callee.
Result<FileList> force_full_verification(const Window& window, const std::string& server_type) {
  print_stdout("force_full_verification: Starting forced verification for server: " + server_type);
  verification_cancelled.exchange(false);
  auto state = get_download_state();
  // Without a state there is nothing to verify, and this error returns before any manifest is
  // fetched.
  if (!state) return fail("No download state found");
  print_stdout("force_full_verification: Using install path: " + state->install_path);
  return verify_files_for_specific_server(window, state->install_path, server_type);
}
