// The manifest access report of debug_manifest_access: what the manifest
// server answered and what that may mean.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "utils/result.hpp"

inline constexpr std::chrono::milliseconds manifest_diagnostics_timeout{30'000};

// Requests the manifest once and describes the answer; fails only when no
// answer arrived or its body could not be read. server_type is only shown.
Result<std::string> manifest_access_report(std::string_view server_type, std::string_view manifest_url,
                                           std::chrono::milliseconds timeout = manifest_diagnostics_timeout);
