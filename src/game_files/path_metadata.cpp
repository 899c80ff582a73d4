#include "game_files/path_metadata.hpp"

#include <sys/stat.h>

bool path_metadata_readable(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return false;
  struct stat metadata;
  return ::stat(path.c_str(), &metadata) == 0;
}
