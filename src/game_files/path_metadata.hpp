// Whether something exists at a path, as the commands that take a path from
// the page ask it.
#pragma once

#include <filesystem>

// True when the path's metadata can be read. A path holding a NUL byte names
// nothing: the system would see only the part before it.
bool path_metadata_readable(const std::filesystem::path& path);
