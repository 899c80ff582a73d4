// The checks shared by the sequential and the parallel verification: which
// manifest entries are checked, what one entry's file looks like on disk, and
// how a failing entry is reported.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game_files/download_selection.hpp"
#include "game_files/model.hpp"

// Every entry except the player's own settings ("user.cfg") and the login
// configuration the launcher writes ("pelrune_login.cfg"), compared as whole,
// exact texts; manifest order is kept.
GameFileRefs exclude_user_config_files(const std::vector<GameFile>& files);

// What is on disk for one entry.
struct FileFinding {
  enum class Kind {
    refused,     // the path would leave the install directory; nothing was touched
    missing,     // its metadata cannot be read
    unreadable,  // it is no regular file, or opening or reading it failed; detail = why
    hashed,      // detail = its SHA-256 in lower-case hex
  };
  Kind kind;
  std::string detail;
};

FileFinding examine_game_file(const std::filesystem::path& install_dir, const GameFile& entry);

// Reports a finding that needs repair (breadcrumb or capture, plus a line on
// standard error) and says whether the entry needs repair. A digest matches
// only when it equals the entry's hash byte for byte. `run` names the
// verification in reports: "verification" or "specific server verification".
bool report_needs_repair(const FileFinding& finding, const GameFile& entry, std::string_view run);
