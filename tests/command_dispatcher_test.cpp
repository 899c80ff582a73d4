/*
 * Tests command dispatch. dispatch_command finds a command by exact name, binds its arguments and
 * answers through the request's reply callback: synchronous commands answer before it returns,
 * asynchronous ones from a worker thread. An unknown name makes it return false without answering,
 * and handle_command_call then answers with a "not found" error. make_call pairs each request with
 * a future that the reply callback fulfils, recording the answering thread so the tests can check
 * where the answer came from. run_command turns a body that throws into an error reply plus one
 * fatal crash capture.
 */
#include "main/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "game_files/verification_flag.hpp"
#include "runtime/console.hpp"
#include "runtime/crash_sink.hpp"
#include "utils/json_string.hpp"

#include "config_home.hpp"

namespace {

// One call's answer and the thread it came from.
struct Answer {
  CommandReply reply;
  std::thread::id thread;
};

// A request ready to dispatch, with the future its reply callback fulfils.
struct PendingCall {
  CommandRequest request;
  std::future<Answer> answer;
};

// The promise is shared because std::function requires a copyable callable and std::promise is
// move-only.
PendingCall make_call(std::string name, CommandArguments arguments) {
  auto promise = std::make_shared<std::promise<Answer>>();
  // The remaining request members start empty; the reply callback is filled in just below.
  PendingCall call{{std::move(name), std::move(arguments), {}, {}, {}}, promise->get_future()};
  // Calling set_value a second time throws std::future_error, so any request answered twice makes
  // the test fail.
  call.request.reply = [promise](CommandReply reply) { promise->set_value({std::move(reply), std::this_thread::get_id()}); };
  return call;
}

// The 60-second bound makes a call that is never answered fail the test instead of hanging it.
Answer wait_for(std::future<Answer>& answer) {
  if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
    throw std::runtime_error("the call was never answered");
  return answer.get();
}

// One call that must fail binding; error is the JSON-encoded string expected as the reply payload.
struct BindingCase {
  const char* name;
  CommandArguments arguments;
  const char* error;
};

class ArgumentBinding : public testing::TestWithParam<BindingCase> {};

// The body never runs for these calls, so the answer is the binding error alone.
TEST_P(ArgumentBinding, AnswersWithTheFirstFailure) {
  auto call = make_call(GetParam().name, GetParam().arguments);
  ASSERT_TRUE(dispatch_command(std::move(call.request)));
  // A failed binding answers with ok false and the error as a JSON string.
  EXPECT_EQ(wait_for(call.answer).reply, (CommandReply{false, GetParam().error}));
}

// Text that is not JSON, null and [] all bind like an empty object, so they report the first
// missing key; for launch_exe that is installPath, which is looked up before exeName. A snake_case
// key such as install_path does not count. Bytes bodies, even empty ones, fail the first key with
// their own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentBinding,
    testing::Values(
        BindingCase{"launch_exe", R"({"installPath":"C:/Game"})",
                    R"("invalid args `exeName` for command `launch_exe`: command launch_exe missing required key exeName")"},
        BindingCase{"start_download_for_specific_server", "{}",
                    R"("invalid args `installPath` for command `start_download_for_specific_server`: command start_download_for_specific_server missing required key installPath")"},
        BindingCase{"run_winecfg", R"({"install_path":"x"})",
                    R"("invalid args `installPath` for command `run_winecfg`: command run_winecfg missing required key installPath")"},
        BindingCase{"open_url_in_browser", "[]",
                    R"("invalid args `url` for command `open_url_in_browser`: command open_url_in_browser missing required key url")"},
        BindingCase{"launch_exe", "null",
                    R"("invalid args `installPath` for command `launch_exe`: command launch_exe missing required key installPath")"},
        BindingCase{"change_install_directory", "not json",
                    R"("invalid args `newPath` for command `change_install_directory`: command change_install_directory missing required key newPath")"},
        BindingCase{"change_install_directory", R"({"newPath":null})",
                    R"("invalid args `newPath` for command `change_install_directory`: invalid type: null, expected a string")"},
        BindingCase{"fetch_server_status", R"({"serverType":5})",
                    R"("invalid args `serverType` for command `fetch_server_status`: invalid type: integer `5`, expected a string")"},
        BindingCase{"start_download", R"({"installPath":true})",
                    R"("invalid args `installPath` for command `start_download`: invalid type: boolean `true`, expected a string")"},
        BindingCase{"start_download", R"({"installPath":"x","files":"a.tre"})",
                    R"("invalid args `files` for command `start_download`: invalid type: string \"a.tre\", expected a sequence")"},
        BindingCase{"start_download", R"({"installPath":"x","files":["a.tre",7]})",
                    R"("invalid args `files` for command `start_download`: invalid type: integer `7`, expected a string")"},
        BindingCase{"start_download", R"({"installPath":"x","files":[],"serverType":1.5})",
                    R"("invalid args `serverType` for command `start_download`: invalid type: floating point `1.5`, expected a string")"},
        BindingCase{"verify_files_for_specific_server", R"({"installPath":["x"]})",
                    R"("invalid args `installPath` for command `verify_files_for_specific_server`: invalid type: sequence, expected a string")"},
        BindingCase{"debug_manifest_access", R"({"serverType":{"name":"live"}})",
                    R"("invalid args `serverType` for command `debug_manifest_access`: invalid type: map, expected a string")"},
        BindingCase{"update_server_config", RawBytes{{1, 2, 3}},
                    R"("invalid args `installPath` for command `update_server_config`: command update_server_config expected a value for key installPath but the IPC call used a bytes payload")"},
        BindingCase{"verify_files", RawBytes{},
                    R"("invalid args `installPath` for command `verify_files`: command verify_files expected a value for key installPath but the IPC call used a bytes payload")"}));

// Names must match exactly, so case, a trailing space, a truncation and the empty name are all
// unknown, as is a plugin name.
TEST(DispatchCommand, LeavesUnknownNamesUnansweredAndTheCallerAnswersThem) {
  for (const char* name : {"Get_download_state", "get_download_state ", "get_download_stat", "plugin:dialog|open", ""}) {
    auto call = make_call(name, "{}");
    // A false return means no reply was sent, which the zero-timeout wait confirms.
    EXPECT_FALSE(dispatch_command(call.request)) << name;
    EXPECT_NE(call.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready) << name;

    auto bridged = make_call(name, "{}");
    // handle_command_call answers the names that dispatch_command leaves unanswered.
    handle_command_call(std::move(bridged.request));
    EXPECT_EQ(wait_for(bridged.answer).reply, (CommandReply{false, json_string("Command " + std::string(name) + " not found")})) << name;
  }
}

// Synchronous commands answer on the calling thread before dispatch returns.
TEST(DispatchCommand, CancelVerificationAnswersNullAtOnceAndSetsTheFlag) {
  ConsoleCapture console;
  // The flag is global, so it is cleared before the call and again afterwards.
  verification_cancelled = false;
  auto call = make_call("cancel_verification", RawBytes{{0xff}});  // takes no keys, so any body will do
  ASSERT_TRUE(dispatch_command(std::move(call.request)));
  // A zero timeout proves the answer was already there when dispatch returned.
  ASSERT_EQ(call.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  Answer answer = call.answer.get();
  EXPECT_EQ(answer.reply, (CommandReply{true, "null"}));
  EXPECT_EQ(answer.thread, std::this_thread::get_id());
  EXPECT_TRUE(verification_cancelled);
  EXPECT_EQ(console.lines(), (std::vector<ConsoleLine>{{ConsoleStream::out, "Cancellation requested for verification"}}));
  verification_cancelled = false;
}

// The temporary config home has no state file, so the command answers null rather than an error.
TEST(DispatchCommand, GetDownloadStateAnswersNullAtOnceWithoutAStateFile) {
  TempConfigHome home;
  ConsoleCapture console;
  CrashRecorder crashes;
  auto call = make_call("get_download_state", "{}");
  ASSERT_TRUE(dispatch_command(std::move(call.request)));
  ASSERT_EQ(call.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(call.answer.get().reply, (CommandReply{true, "null"}));
}

// Asynchronous commands bind and answer in a task on the runtime's workers.
TEST(DispatchCommand, AsynchronousCommandsAnswerFromAWorker) {
  // The empty body fails binding for launch_exe, yet the answer still comes from a worker, so
  // binding runs inside the task.
  auto call = make_call("launch_exe", "{}");
  ASSERT_TRUE(dispatch_command(std::move(call.request)));
  EXPECT_NE(wait_for(call.answer).thread, std::this_thread::get_id());
}

// ensure_server_config looks up no keys, so a bytes body passes binding and its body runs.
TEST(DispatchCommand, KeylessAsynchronousCommandsAcceptABytesBody) {
  TempConfigHome home;
  ConsoleCapture console;
  CrashRecorder crashes;
  auto call = make_call("ensure_server_config", RawBytes{{0xff, 0x00}});
  ASSERT_TRUE(dispatch_command(std::move(call.request)));
  // Only the absence of a binding error is checked, since what the body answers depends on the
  // environment.
  EXPECT_FALSE(wait_for(call.answer).reply.json.starts_with("\"invalid args")) << "the body ran";
}

TEST(DispatchCommand, KnowsEveryCommandWithItsMode) {
  const std::pair<const char*, CommandMode> commands[] = {
      {"get_download_state", CommandMode::sync},
      {"debug_read_state", CommandMode::sync},
      {"reset_game_data", CommandMode::sync},
      {"change_install_directory", CommandMode::sync},
      {"cancel_verification", CommandMode::sync},
      {"open_url_in_browser", CommandMode::sync},
      {"verify_files", CommandMode::async},
      {"start_download", CommandMode::async},
      {"start_download_for_specific_server", CommandMode::async},
      {"verify_files_for_specific_server", CommandMode::async},
      {"force_full_verification", CommandMode::async},
      {"update_server_config", CommandMode::async},
      {"debug_login_config", CommandMode::async},
      {"launch_exe", CommandMode::async},
      {"run_winecfg", CommandMode::async},
      {"debug_manifest_access", CommandMode::async},
      {"fetch_server_status", CommandMode::async},
      {"fetch_launcher_manifest", CommandMode::async},
      {"ensure_server_config", CommandMode::async},
      {"reset_server_config", CommandMode::async},
      {"debug_server_config", CommandMode::async},
      {"select_install_directory", CommandMode::async},
  };
  // Each listed name must resolve to a spec whose mode matches; the table covers 22 commands.
  for (const auto& [name, mode] : commands) {
    const CommandSpec* spec = find_command(name);
    ASSERT_NE(spec, nullptr) << name;
    EXPECT_EQ(spec->mode, mode) << name;
  }
}

TEST(RunCommand, ABodyThatThrowsIsReportedAndStillAnswers) {
  CrashRecorder crashes;
  // An ad-hoc spec (name, mode, body) that is not in the dispatcher's table, run directly through
  // run_command.
  const CommandSpec throwing{"explode", CommandMode::async, [](const CommandRequest&) -> CommandReply {
                               throw std::runtime_error("disk on fire");
                             }};
  auto call = make_call("explode", "{}");
  run_command(throwing, std::move(call.request));
  // The reply wraps the exception's what() text after the command's name.
  EXPECT_EQ(wait_for(call.answer).reply,
            (CommandReply{false, R"("Command explode failed unexpectedly: disk on fire")"}));
  ASSERT_EQ(crashes.captures().size(), 1u);
  // Exactly one fatal capture is recorded; its message begins with a fixed prefix and ends with
  // ":\n" followed by the exception text.
  EXPECT_EQ(crashes.captures()[0].level, CrashLevel::fatal);
  EXPECT_TRUE(crashes.captures()[0].message.starts_with("Application panic: panicked at "));
  EXPECT_TRUE(crashes.captures()[0].message.ends_with(":\ndisk on fire"));
}

}  // namespace
