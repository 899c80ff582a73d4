/*
 * Classifies a path from stat alone, which follows links: a link to a regular file counts as a
 * regular file, and a dangling one as none.
 */
#include "game_files/path_metadata.hpp"

#include <sys/stat.h>

PathKind path_kind(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return PathKind::none;
  struct stat metadata;
  if (::stat(path.c_str(), &metadata) != 0) return PathKind::none;
  return S_ISREG(metadata.st_mode) ? PathKind::regular_file : PathKind::other;
}

bool path_metadata_readable(const std::filesystem::path& path) { return path_kind(path) != PathKind::none; }
