// Path texts with "/" separators, taken apart and put together as text (the
// file system is never asked), giving the answers of Node's path.posix, which
// the page's path helpers are written against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "." and empty names dropped, ".." taken back; a leading and a trailing "/"
// kept: "a/b/../" gives "a/", "" gives ".".
std::string posix_normalize(std::string_view path);
// The non-empty parts joined with "/", then normalised; a later absolute part
// stays below the earlier ones.
std::string posix_join(const std::vector<std::string>& parts);
// From the last absolute part on, or from `current_folder` (absolute) when
// none is; normalised, without a trailing "/".
std::string posix_resolve(const std::vector<std::string>& parts, std::string_view current_folder);
// The text before the last name, as written: "a" gives ".", "/a" gives "/".
std::string posix_dirname(std::string_view path);
// The last name, trailing "/" ignored: "a/b/" gives "b", "/" gives "".
std::string posix_basename(std::string_view path);
// The last name's extension with its dot: ".gz" for "art.tar.gz"; "" when the
// name has no dot past its first character (".hidden") or is "..".
std::string posix_extname(std::string_view path);
