// Manifest paths come from a server. A path that could name a file outside
// the install directory is never opened, hashed or written.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// False for an absolute path, a leading "/" or "\" (which covers "\\share"
// prefixes), a drive prefix ("C:"), a ".." component (split on both "/" and
// "\") and any NUL byte; the rule is the same on every platform.
bool is_safe_manifest_path(std::string_view manifest_path);

// The install directory joined with a safe manifest path; nothing when the
// manifest path is not safe.
std::optional<std::filesystem::path> install_file_path(const std::filesystem::path& install_dir,
                                                       std::string_view manifest_path);
