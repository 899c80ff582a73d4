/*
 * Maps request paths to keys of a build-time table and serves the decoded files. candidate_keys
 * turns a path into an ordered list of keys. find binary-searches the sorted table, decode
 * brotli-decodes one stream, and serve tries the keys in order. Nothing is cached, so every get or
 * serve decodes again.
 */
#include "app_context/embedded_files.hpp"

#include <algorithm>

#include "app_context/brotli_stream.hpp"
#include "utils/url_parser.hpp"
#include "utils/utf8.hpp"

namespace {

// Joins the path's segments behind a leading "/"; empty and "." segments
// name nothing.
std::string key_of(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // `<=` lets the loop run once more after the last '/', so the final segment is kept; for
  // "a//./b" the segments are "a", "", ".", "b" and the key is "/a/b".
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  // A path made only of slashes and dots gives "/".
  return key.empty() ? "/" : key;
}

}  // namespace

Result<std::vector<std::string>> candidate_keys(std::string_view request_path) {
  // Only one trailing slash is removed, before decoding, so "/settings/" is handled like
  // "/settings".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (!is_valid_utf8(path))
    return fail("the request path is not valid UTF-8: " + std::string(request_path));
  if (path.starts_with('/')) path.erase(0, 1);
  // The root "/" becomes "index.html", whose candidates are "/index.html" first and, at the end of
  // the list, "/index.html" again.
  if (path.empty()) path = "index.html";

  std::string key = key_of(path);
  return std::vector<std::string>{key, key + ".html", key + "/index.html", "/index.html"};
}

const EmbeddedFile* EmbeddedAssets::find(std::string_view key) const {
  // Binary search, so it depends on the table's files being sorted by key in plain byte order.
  auto it = std::lower_bound(table_->files.begin(), table_->files.end(), key,
                             [](const EmbeddedFile& file, std::string_view k) { return file.key < k; });
  // lower_bound returns the first key not less than `key`, so an exact match is still checked.
  return it != table_->files.end() && it->key == key ? &*it : nullptr;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::decode(const EmbeddedFile& file) const {
  // The stored decoded size is the first allocation, so a correct table needs no regrowth; the
  // brotli error text is dropped here.
  auto decoded = brotli_decode({table_->blob + file.offset, file.stored_size}, file.decoded_size);
  if (!decoded) return std::nullopt;
  return std::move(decoded).value();
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const EmbeddedFile* file = find(key);
  if (!file) return std::nullopt;
  return decode(*file);
}

std::vector<std::string_view> EmbeddedAssets::keys() const {
  std::vector<std::string_view> keys;
  // The views point into the table, in its sorted order.
  for (const auto& file : table_->files) keys.push_back(file.key);
  return keys;
}

std::vector<std::string> EmbeddedAssets::script_hashes(std::string_view) const {
  // The page argument is ignored; every page gets the table's own hash list.
  return {table_->script_hashes.begin(), table_->script_hashes.end()};
}

Result<ServedFile, ServeError> EmbeddedAssets::serve(std::string_view request_path) const {
  using Served = Result<ServedFile, ServeError>;
  auto keys = candidate_keys(request_path);
  if (!keys) return Served::failure({ServeError::bad_path, keys.error()});
  // The first key that exists wins; the final "/index.html" candidate serves the page for unknown
  // paths whenever the table holds it.
  for (const auto& key : keys.value()) {
    const EmbeddedFile* file = find(key);
    if (!file) continue;
    auto bytes = decode(*file);
    // A corrupt stream ends the request here instead of trying the later candidate keys.
    if (!bytes) return Served::failure({ServeError::undecodable, "asset could not be decoded: " + key});
    return ServedFile{std::move(*bytes), file->mime};
  }
  // Reached only when no candidate exists, including "/index.html".
  return Served::failure({ServeError::not_found, "asset not found: " + std::string(request_path)});
}
