// Whether something exists at a path, and what, as the commands that take a
// path from the page or a manifest ask it.
#pragma once

#include <filesystem>

// True when the path's metadata can be read. A path holding a NUL byte names
// nothing: the system would see only the part before it.
bool path_metadata_readable(const std::filesystem::path& path);

// What the path names once links are followed, found from its metadata
// alone: nothing is opened.
enum class PathKind {
  none,          // the metadata cannot be read
  regular_file,
  other,         // a directory, a FIFO, a device, a socket
};
PathKind path_kind(const std::filesystem::path& path);
