/*
 * Builds lists of pointers into the manifest vector for the download commands, and that vector
 * must outlive the lists and must not reallocate while they are used. Every selector leaves out
 * the login configuration and keeps manifest order. Requested lists match exactly, while repair
 * lists match after slash conversion and Unicode lower-casing. near_miss_pairs indexes the
 * manifest once under each of two keys to explain a list that selected nothing.
 */
#include "game_files/download_selection.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "game_files/login_config.hpp"
#include "utils/unicode_case.hpp"

namespace {

// The match is byte-exact, so a backslashed or differently cased spelling of the name is not
// treated as the login configuration.
bool is_login_config(const GameFile& entry) { return entry.path == login_config_file_name; }

// For example, "data\\x.pak" becomes "data/x.pak". No other character changes.
std::string with_forward_slashes(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  return text;
}

// The form under which a repair list matches: equal forward-slashed texts
// always have equal lower-case mappings, so this one key covers both rules.
std::string repair_key(std::string_view path) { return unicode_lowercase(with_forward_slashes(path)); }

// Manifest positions by a key of their path, each list in manifest order.
using PositionsByKey = std::unordered_map<std::string, std::vector<std::size_t>>;

// Returns a shared empty list for an absent key, so callers get a valid reference without
// inserting anything into the map.
const std::vector<std::size_t>& positions_of(const PositionsByKey& index, const std::string& key) {
  static const std::vector<std::size_t> none;
  const auto found = index.find(key);
  return found == index.end() ? none : found->second;
}

}  // namespace

// Each pointer refers to an element of files, not a copy.
GameFileRefs exclude_login_config_file(const std::vector<GameFile>& files) {
  GameFileRefs selection;
  for (const GameFile& entry : files)
    if (!is_login_config(entry)) selection.push_back(&entry);
  return selection;
}

std::size_t count_downloadable_files(const std::vector<GameFile>& files) {
  return static_cast<std::size_t>(std::ranges::count_if(files, [](const GameFile& e) { return !is_login_config(e); }));
}

// The set holds views into requested, so duplicate names collapse. An entry is added once even
// when several names ask for it, but duplicate manifest paths are each selected.
GameFileRefs select_requested_files(const std::vector<GameFile>& files, const std::vector<std::string>& requested) {
  const std::unordered_set<std::string_view> wanted(requested.begin(), requested.end());
  GameFileRefs selection;
  for (const GameFile& entry : files)
    if (!is_login_config(entry) && wanted.contains(entry.path)) selection.push_back(&entry);
  return selection;
}

// For example, the name "Data\\X.PAK" has the key "data/x.pak" and so selects the entry
// "data/X.pak".
GameFileRefs select_repair_files(const std::vector<GameFile>& files, const std::vector<std::string>& requested) {
  std::unordered_set<std::string> wanted;
  for (const std::string& name : requested) wanted.insert(repair_key(name));
  GameFileRefs selection;
  for (const GameFile& entry : files)
    if (!is_login_config(entry) && wanted.contains(repair_key(entry.path))) selection.push_back(&entry);
  return selection;
}

std::vector<std::pair<std::string, std::string>> near_miss_pairs(const std::vector<std::string>& requested,
                                                                 const std::vector<GameFile>& files) {
  // Indices are pushed in ascending order, which keeps every list sorted as set_union requires.
  PositionsByKey by_slashes;
  PositionsByKey by_case;
  for (std::size_t i = 0; i < files.size(); ++i) {
    by_slashes[with_forward_slashes(files[i].path)].push_back(i);
    by_case[unicode_lowercase(files[i].path)].push_back(i);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& name : requested) {
    // An entry that matches both ways is paired once, in manifest order.
    std::vector<std::size_t> matches;
    // The union removes indices found under both keys. The name "a/b" matches the entry "a/b" both
    // ways and yields one pair, while "A/B" matches it only by case. The login configuration is
    // not filtered out here.
    std::ranges::set_union(positions_of(by_slashes, with_forward_slashes(name)),
                           positions_of(by_case, unicode_lowercase(name)), std::back_inserter(matches));
    for (const std::size_t i : matches) pairs.emplace_back(name, files[i].path);
  }
  return pairs;
}
