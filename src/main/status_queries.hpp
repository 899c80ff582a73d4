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

// Absent server type means "live".
Result<std::string> fetch_server_status_from(const StatusEndpoints& endpoints,
                                             const std::optional<std::string>& server_type);
Result<std::string> fetch_launcher_manifest_from(std::string_view url);

// The endpoints of the build settings (status_endpoints.cpp, which the
// end-to-end host replaces with its own).
StatusEndpoints built_in_status_endpoints();
std::string built_in_launcher_manifest_url();
