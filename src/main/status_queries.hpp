// The server-status and launcher-manifest queries: one GET of a fixed
// endpoint whose body goes back to the page unchanged, whatever its status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/result.hpp"

struct StatusEndpoints {
  std::string live;         // every server type but "test" and "development"
  std::string development;  // "test" and "development"
};

// The endpoint of the server type, compared byte for byte.
const std::string& status_url_for(const StatusEndpoints& endpoints, std::string_view server_type);

// Absent server type means "live".
Result<std::string> fetch_server_status_from(const StatusEndpoints& endpoints,
                                             const std::optional<std::string>& server_type);
Result<std::string> fetch_launcher_manifest_from(std::string_view url);
