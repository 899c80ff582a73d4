// Where the engine keeps the application's web data between runs: the
// folders that the page's known folders appData and appCache name, so the two
// cannot differ.
#pragma once

#include <optional>
#include <string_view>

#include "webview/webview.hpp"

// The application's folders in $XDG_DATA_HOME and $XDG_CACHE_HOME (or their
// places under $HOME). Nothing when either cannot be placed: the engine then
// keeps everything in memory and writes nothing, rather than pick a folder of
// its own or one below the current folder.
std::optional<WebsiteDataFolders> website_data_folders(std::string_view identifier);
