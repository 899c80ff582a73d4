// The application context's values, its icon, and a context that fails to build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_context/app_context.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "main/startup.hpp"

namespace {

TEST(AppContextTest, HoldsTheLauncherConfiguration) {
  // The context is built from the built-in source, and each call builds a fresh one.
  const AppContext context = build_app_context();
  const AppConfig& config = context.config;
  EXPECT_EQ(config.product_name, "tarvolin-launcher");
  EXPECT_EQ(config.version, "0.1.110");
  EXPECT_EQ(config.identifier, "com.tarvolin-launcher.app");
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& main = config.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "tarvolin-launcher");
  EXPECT_EQ(main.width, 1200.0);
  EXPECT_EQ(main.height, 900.0);
  EXPECT_FALSE(main.resizable);
  EXPECT_TRUE(main.devtools);
  EXPECT_TRUE(main.visible && main.focus && main.decorations && main.closable);
  EXPECT_FALSE(main.center);
  EXPECT_EQ(config.capabilities,
            (std::vector<std::string>{"fs-all", "path-all", "process-launch-executable", "shell-execute"}));
  EXPECT_FALSE(config.content_security_policy);
  // dev_url is held parsed, so its text and its port can be read separately.
  EXPECT_EQ(config.dev_url.buffer(), "http://localhost:1420/");
  EXPECT_EQ(config.dev_url.port_number(), 1420);
  EXPECT_EQ(config.frontend_dist, "../dist");
  EXPECT_EQ(config.bundle_icons, (std::vector<std::string>{"icons/icon.icns", "icons/icon.ico"}));

  EXPECT_EQ(context.package.name, "tarvolin-launcher");
  // The fields are major, minor, patch, pre-release and build metadata; a plain "0.1.110" leaves
  // the last two empty.
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 1, 110, "", ""}));
  EXPECT_EQ(context.package.authors, "Quellmar Vostrand Development Team");
  EXPECT_THAT(context.package.description, testing::StartsWith("Zerith Quellmar Vostrand 2 Game Launcher"));
}

TEST(AppContextTest, IconIsA256SquareOfOpaquePixels) {
  const AppContext context = build_app_context();
  ASSERT_EQ(context.icon.width, 256);
  ASSERT_EQ(context.icon.height, 256);
  // 256 × 256 pixels at 4 bytes each is 262144 bytes.
  ASSERT_EQ(context.icon.rgba.size(), 262144u);
  // Alpha is every fourth byte from index 3, and alpha / 4 gives the pixel. For example, byte 7 is
  // pixel 1.
  for (std::size_t alpha = 3; alpha < context.icon.rgba.size(); alpha += 4)
    ASSERT_EQ(context.icon.rgba[alpha], 255) << "pixel " << alpha / 4;
}

TEST(AppContextTest, SemanticVersionsParseStrictly) {
  EXPECT_EQ(parse_semantic_version("0.1.110").value(), (SemanticVersion{0, 1, 110, "", ""}));
  EXPECT_EQ(parse_semantic_version("1.2.3-beta.1+build.5").value(), (SemanticVersion{1, 2, 3, "beta.1", "build.5"}));
  // Strict means exactly three numeric parts with no leading zero and no prefix. A "-" or "+" must
  // be followed by text, and dot-separated identifiers cannot be empty.
  for (std::string_view bad : {"", "0.1", "0.1.110.0", "01.1.1", "1.x.1", "1.2.3-", "1.2.3+", "1.2.3-a..b", "v1.2.3"})
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

TEST(AppContextTest, ABuiltInValueThatDoesNotParseEndsStartUpWith101) {
  CrashRecorder recorder;
  ConsoleCapture console;
  StartupSeams seams;
  // Only the context builder is replaced, with the built-in source given a two-part version so
  // that parsing fails inside build_app_context.
  seams.build_context = [] {
    AppContextSource source = builtin_app_context_source();
    source.version = "0.1";
    return build_app_context(source);
  };
  // The command handler refuses everything and is never reached. The failed build alone makes
  // run_launcher return 101, print one stderr line, and record one fatal capture that holds the
  // panic location and reason.
  EXPECT_EQ(run_launcher([](CommandRequest) { return false; }, seams), 101);
  EXPECT_EQ(console.err(), std::vector<std::string>{"error: the generated application context panicked during creation"});
  ASSERT_EQ(recorder.captures().size(), 1u);
  EXPECT_EQ(recorder.captures()[0].level, CrashLevel::fatal);
  EXPECT_THAT(recorder.captures()[0].message,
              testing::MatchesRegex("Application panic: panicked at .*app_context\\.cpp:[0-9]+:[0-9]+:\n"
                                    "version \"0\\.1\" needs major\\.minor\\.patch"));
}

TEST(AppContextTest, ABadDevelopmentUrlIsAPanicToo) {
  AppContextSource source = builtin_app_context_source();
  // A space in the development URL makes the build throw rather than return a context.
  source.dev_url = "localhost:1420 /";
  EXPECT_ANY_THROW(build_app_context(source));
}

}  // namespace
