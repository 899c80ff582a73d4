/*
 * Renders launcher values as one-line debug text by appending into a single string. Texts go
 * through append_debug_quote, lists and pairs are joined by ", ", and records nest as Name {
 * field: value }. A DownloadState renders its completed files as a list and its manifest as a
 * Manifest record of GameFile records.
 */
#include "game_files/debug_render.hpp"

#include "utils/debug_quote.hpp"

namespace {

void append_game_file(std::string& out, const GameFile& file) {
  out += "GameFile { path: ";
  append_debug_quote(out, file.path);
  out += ", size: ";
  // The size is written as plain decimal digits, unquoted.
  out += std::to_string(file.size);
  out += ", hash: ";
  append_debug_quote(out, file.hash);
  out += " }";
}

void append_manifest(std::string& out, const Manifest& manifest) {
  out += "Manifest { files: [";
  // The separator goes before every element but the first, so no trailing ", " appears, and an
  // empty list renders as "[]".
  for (std::size_t i = 0; i < manifest.files.size(); ++i) {
    if (i > 0) out += ", ";
    append_game_file(out, manifest.files[i]);
  }
  out += "], base_url: ";
  append_debug_quote(out, manifest.base_url);
  out += ", last_updated: ";
  // last_updated is quoted as text, whatever it holds.
  append_debug_quote(out, manifest.last_updated);
  out += " }";
}

void append_texts(std::string& out, const std::vector<std::string>& texts) {
  out.push_back('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    append_debug_quote(out, texts[i]);
  }
  out.push_back(']');
}

}  // namespace

std::string debug_render(const std::vector<std::string>& texts) {
  std::string out;
  append_texts(out, texts);
  return out;
}

std::string debug_render(const std::optional<std::vector<std::string>>& texts) {
  // The absent case prints the bare word None; a present empty list prints Some([]).
  if (!texts) return "None";
  std::string out = "Some(";
  append_texts(out, *texts);
  out.push_back(')');
  return out;
}

std::string debug_render(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += ", ";
    // Each pair becomes a two-element tuple, so the items x=1 and y=2 render as [("x", "1"), ("y",
    // "2")] if the quote helper wraps texts in double quotes.
    out.push_back('(');
    append_debug_quote(out, pairs[i].first);
    out += ", ";
    append_debug_quote(out, pairs[i].second);
    out.push_back(')');
  }
  out.push_back(']');
  return out;
}

std::string debug_render(const DownloadState& state) {
  std::string out = "DownloadState { install_path: ";
  append_debug_quote(out, state.install_path);
  out += ", completed_files: ";
  append_texts(out, state.completed_files);
  out += ", manifest: ";
  append_manifest(out, state.manifest);
  out += ", complete: ";
  // The flag prints as a bare true or false, with no quotes.
  out += state.complete ? "true" : "false";
  out += ", server_type: ";
  append_debug_quote(out, state.server_type);
  out += " }";
  return out;
}
