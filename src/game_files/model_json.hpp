// JSON forms of the records: strict readers and the compact and indented
// writers. Reader errors are message texts ending " at line N column M".
#pragma once

#include <string>
#include <string_view>

#include "game_files/model.hpp"
#include "json/json_writer.hpp"
#include "utils/result.hpp"

Result<Manifest> parse_manifest(std::string_view text);
// The same reader for an HTTP body: a string holding bytes that are not
// valid UTF-8 is a read error ("invalid unicode code point").
Result<Manifest> parse_manifest_bytes(std::string_view bytes);
Result<GameFile> parse_game_file(std::string_view text);
Result<DownloadState> parse_download_state(std::string_view text);
Result<ServerInfo> parse_server_info(std::string_view text);
Result<ServerConfig> parse_server_config(std::string_view text);

std::string serialize_game_file(const GameFile& file, JsonForm form);
std::string serialize_manifest(const Manifest& manifest, JsonForm form);
std::string serialize_download_state(const DownloadState& state, JsonForm form);
std::string serialize_server_config(const ServerConfig& config);  // indented
std::string serialize_server_info(const ServerInfo& info);        // indented
std::string serialize_download_progress(const DownloadProgress& progress);  // compact
std::string serialize_verify_progress(const VerifyProgress& progress);      // compact
