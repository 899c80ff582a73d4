// Choosing a server by its type and fetching its file manifest.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "net/http_client.hpp"
#include "game_files/model.hpp"
#include "utils/result.hpp"

// "development" and "test" (exact bytes) pick their server; every other text
// picks the live one.
const ServerInfo& select_server_info(const ServerConfig& config, std::string_view server_type);

// Why the plain fetch failed; each caller words the two kinds itself.
struct ManifestFetchError {
  enum class Kind { request, decode };
  Kind kind;
  std::string error;
};

// Prints the request line, then decodes the body whatever the status and
// content type. server_type is only printed.
std::variant<Manifest, ManifestFetchError> fetch_manifest(HttpClient& client, std::string_view manifest_url,
                                                          std::string_view server_type);

// Sends the launcher's user agent, requires a 2xx status and a JSON body and
// prints a trace of the response, each line prefixed with "{caller}: ". The
// error is the complete message, not yet reported.
Result<Manifest> fetch_manifest_checked(HttpClient& client, std::string_view manifest_url, std::string_view caller);
