#include "main/startup.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "game_files/download_checkpoints.hpp"
#include "runtime/console.hpp"
#include "main/crash_reporting.hpp"
#include "main/panic_hook.hpp"
#include "utils/os_error.hpp"

namespace {

constexpr std::size_t context_thread_stack = 8 * 1024 * 1024;

struct ContextBuild {
  const std::function<AppContext()>* build;
  std::optional<AppContext> context;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextBuild*>(data);
  try {
    job->context.emplace((*job->build)());
  } catch (...) {
    report_panic(panic_info_of(std::current_exception()));
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack (std::thread cannot set
// one) and waits for it; nothing when the build panicked.
std::optional<AppContext> build_context_on_own_thread(const std::function<AppContext()>& build) {
  ContextBuild job{&build, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_thread_stack);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, build_context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) panic("unable to create thread with 8MiB stack: " + os_error_text(error));
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace

int run_launcher(CommandHandler commands, const StartupSeams& seams) {
  try {
    std::optional<AppContext> context = build_context_on_own_thread(seams.build_context);
    if (!context) {
      print_stderr("error: the generated application context panicked during creation");
      return 101;
    }
    Status ran = run_application(*context, std::move(commands), seams.on_open);
    // The process ends without waiting for a download that is still running:
    // its part file goes, the files it finished stay recorded.
    end_download_runs_at_exit();
    if (!ran) {
      print_stderr("error while running the launcher application: " + ran.error());
      return 1;
    }
  } catch (...) {
    report_panic(panic_info_of(std::current_exception()));
    return 101;
  }
  close_crash_reporting();
  return 0;
}

void exit_now(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}
