// The launcher's window run with a relative $XDG_DATA_HOME, seen on disk: the
// engine keeps its data under $HOME/.local/share and its cache under
// $XDG_CACHE_HOME, and writes nothing below the current folder.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "window_harness.hpp"

namespace {

namespace fs = std::filesystem;

bool no_commands(CommandRequest) { return false; }

bool has_entries(const fs::path& folder) {
  std::error_code missing;
  return fs::exists(folder, missing) && !fs::is_empty(folder, missing);
}

// Every path below `folder`, one a line, for a failure's message.
std::string listing(const fs::path& folder) {
  std::string lines;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    lines += fs::relative(entry.path(), folder).string() + "\n";
  return lines;
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~CurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(WebsiteDataTest, EngineWritesIntoTheLayoutsFoldersAndNothingBelowTheCurrentFolder) {
  TempDir root;
  const fs::path work = root.path() / "work";
  fs::create_directories(work);
  ScopedEnv home("HOME", (root.path() / "home").string());
  ScopedEnv data("XDG_DATA_HOME", "rel/data");
  ScopedEnv cache("XDG_CACHE_HOME", (root.path() / "cache").string());
  CurrentFolder in_work(work);

  AppContextSource source = builtin_app_context_source();
  source.files = &test_page_files;
  const AppContext context = build_app_context(source);
  const fs::path data_folder = root.path() / "home/.local/share" / context.config.identifier;
  const fs::path cache_folder = root.path() / "cache" / context.config.identifier;

  bool settled = false;
  auto on_open = [&](MainWindow& window) {
    WebKitWebView* view = window.webview().view();
    // The engine lays out its folders as the page loads.
    settled = spin_until([&] {
      return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view) &&
             ((has_entries(data_folder) && has_entries(cache_folder)) || has_entries(work));
    });
    window.webview().dispatcher()([&window] { window.webview().close(); });
  };
  ASSERT_TRUE(run_application(context, no_commands, on_open));

  EXPECT_TRUE(settled);
  EXPECT_TRUE(fs::is_empty(work)) << listing(work);
  EXPECT_TRUE(fs::exists(data_folder / "storage")) << listing(root.path());
  EXPECT_TRUE(fs::exists(cache_folder / "WebKitCache")) << listing(root.path());
}

}  // namespace
