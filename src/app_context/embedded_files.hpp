// The front end travels inside the program: a build-time table of brotli
// streams keyed by URL path, served to the window without touching the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utils/result.hpp"

// One file of the table, as the embedding generator writes it.
struct EmbeddedFile {
  std::string_view key;   // "/assets/index.js": leading "/", case-sensitive
  std::string_view mime;  // exact content type
  std::size_t offset;     // of the stream in the table's blob
  std::size_t stored_size;
  std::size_t decoded_size;
};

// A generated table: files sorted by key, the script hashes (on-demand modules
// first, then the page's entry scripts), and the streams' blob.
struct EmbeddedFileTable {
  std::span<const EmbeddedFile> files;
  std::span<const std::string_view> script_hashes;
  const unsigned char* blob;
};

// The front end this build embeds (the built page, or the fallback page).
extern const EmbeddedFileTable embedded_front_end;

struct ServedFile {
  std::vector<std::uint8_t> bytes;
  std::string_view mime;
};

// Why a request path is answered with no file.
struct ServeError {
  enum Kind { bad_path, not_found, undecodable } kind;
  std::string text;
};

// The asset provider over one table. References the table; copies nothing.
class EmbeddedAssets {
 public:
  explicit EmbeddedAssets(const EmbeddedFileTable& table) : table_(&table) {}

  // The decoded bytes under exactly this key; decodes anew on every call.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  std::vector<std::string_view> keys() const;
  // The global hashes followed by the page's own, of which there are none.
  std::vector<std::string> script_hashes(std::string_view page) const;

  // Answers a request path of the application's origin: the file it names,
  // or the page for any path that names no file.
  Result<ServedFile, ServeError> serve(std::string_view request_path) const;

 private:
  const EmbeddedFile* find(std::string_view key) const;
  std::optional<std::vector<std::uint8_t>> decode(const EmbeddedFile& file) const;

  const EmbeddedFileTable* table_;
};

// The keys tried for a request path, in order ("/settings" gives "/settings",
// "/settings.html", "/settings/index.html", "/index.html"); an error when the
// path does not decode to UTF-8.
Result<std::vector<std::string>> candidate_keys(std::string_view request_path);
