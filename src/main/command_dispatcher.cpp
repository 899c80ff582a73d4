/*
 * Finds each call's command by name, runs it on the calling thread or in a spawned task by its
 * mode, and answers it once through its reply handle; an exception from the body becomes a panic
 * report plus an error reply.
 */
#include "main/command_dispatcher.hpp"

#include <exception>

#include "runtime/async_runtime.hpp"
#include "main/command_results.hpp"
#include "main/command_table.hpp"
#include "main/panic_hook.hpp"

void run_command(const CommandSpec& command, CommandRequest request) {
  CommandReply outcome;
  try {
    outcome = command.run(request);
  } catch (...) {
    // Reported like any panic, but the call is still answered.
    PanicInfo panic = panic_info_of(std::current_exception());
    report_panic(panic);
    outcome = error_reply("Command " + std::string(command.name) + " failed unexpectedly: " + panic.message);
  }
  reply_to_command(std::move(request.reply), std::move(outcome));
}

bool dispatch_command(CommandRequest request) {
  const CommandSpec* command = find_command(request.name);
  if (!command) return false;
  if (command->mode == CommandMode::sync) {
    run_command(*command, std::move(request));
  } else {
    // The task captures a pointer into the static command table and takes ownership of the request
    // with its reply handle.
    spawn_task([command, request = std::move(request)]() mutable { run_command(*command, std::move(request)); });
  }
  return true;
}

void reply_to_command(ReplyHandle reply, CommandReply outcome) {
  // An empty handle means nobody awaits the answer, so it is dropped.
  if (reply) reply(std::move(outcome));
}

void handle_command_call(CommandRequest request) {
  // Handle and name are copied before the request is moved, so the not-found answer can still use
  // them.
  ReplyHandle reply = request.reply;
  std::string name = request.name;
  if (!dispatch_command(std::move(request)))
    reply_to_command(std::move(reply), command_not_found(name));
}
