/*
 * Checks how a panic is described, where its place comes from, how it reaches crash reporting as
 * one fatal event, and that an exception leaving a thread ends the process with code 101 and no
 * output.
 */
#include "main/panic_hook.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "crash_endpoint.hpp"
#include "runtime/console.hpp"
#include "main/crash_reporting.hpp"
#include "runtime/crash_sink.hpp"

namespace {

// Set by caught's handler to its own line, so a test can compare a foreign exception's line with
// the catch site.
unsigned catch_line = 0;

PanicInfo caught(const std::function<void()>& body) {
  try {
    body();
  } catch (...) { catch_line = __LINE__; return panic_info_of(std::current_exception()); }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

[[noreturn]] void fail_to_build_context() { panic("unable to build the application context"); }

}  // namespace

TEST(Panic, DescriptionNamesThePlaceThenTheMessage) {
  EXPECT_EQ(describe_panic({"src/main/context.cpp", 12, 5, "bad URL"}),
            "panicked at src/main/context.cpp:12:5:\nbad URL");
}

TEST(Panic, InfoComesFromWhereItWasRaisedOrElseFromTheCatchSite) {
  const unsigned raised_line = __LINE__ + 1;
  // panic records its caller's place, which is the next line, hence raised_line.
  auto raised = caught([] { panic("bad semver"); });
  EXPECT_EQ(raised.file, "tests/panic_test.cpp");  // from the project root, whatever folder built it
  EXPECT_EQ(raised.line, raised_line);
  EXPECT_EQ(raised.message, "bad semver");

  auto foreign = caught([] { throw std::runtime_error("vector too long"); });
  // Not raised through panic, so file and line are those of the catch in caught.
  EXPECT_EQ(foreign.file, __FILE__);
  EXPECT_EQ(foreign.line, catch_line);
  EXPECT_EQ(foreign.message, "vector too long");

  EXPECT_EQ(caught([] { throw 7; }).message, "unknown exception");
}

TEST(Panic, ReportIsOneFatalMessageAndPrintsNothing) {
  ConsoleCapture console;
  CrashRecorder recorder;
  report_panic({"f.cpp", 3, 9, "boom"});
  EXPECT_EQ(recorder.captures(),
            std::vector<RecordedCapture>({{"Application panic: panicked at f.cpp:3:9:\nboom", CrashLevel::fatal}}));
  EXPECT_TRUE(console.lines().empty());
}

TEST(PanicDeathTest, ExceptionLeavingAThreadIsReportedThenExits101Silently) {
  // The fast style forks without running the binary again, so the child reaches the endpoint this
  // process opened.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child reports to this process's endpoint
  EnvelopeEndpoint endpoint;
  // A child that cannot set up crash reporting exits with 1, not 101, and "^$" requires nothing on
  // stderr.
  EXPECT_EXIT(
      {
        if (!init_crash_reporting(endpoint.dsn()).ok()) std::_Exit(1);
        install_panic_hook();
        std::thread(&fail_to_build_context).join();
      },
      testing::ExitedWithCode(101), "^$");

  auto received = endpoint.received();
  ASSERT_EQ(received.size(), 1u);
  auto event = parse_envelope(received.front().body).event;
  EXPECT_EQ(event.at("level"), "fatal");
  // The expected description is rebuilt from the same function, so no line number is written out
  // by hand.
  auto raised = caught(&fail_to_build_context);
  EXPECT_EQ(raised.file, __FILE__);
  EXPECT_EQ(event.at("message").at("formatted"), "Application panic: " + describe_panic(raised));
}
