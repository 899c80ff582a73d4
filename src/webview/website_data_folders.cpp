/*
 * Asks for the application's data and cache folders and gives both as text, or nothing when either
 * one cannot be found.
 */
#include "webview/website_data_folders.hpp"

#include "platform/user_folders.hpp"

std::optional<WebsiteDataFolders> website_data_folders(std::string_view identifier) {
  auto data = user_application_folder(UserFolder::data, identifier);
  auto cache = user_application_folder(UserFolder::cache, identifier);
  if (!data || !cache) return std::nullopt;
  return WebsiteDataFolders{data->string(), cache->string()};
}
