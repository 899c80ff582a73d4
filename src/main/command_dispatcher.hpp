// The way in from the page: every call is selected by its exact name, its
// arguments are bound, its body runs and the call is answered once.
#pragma once

#include "runtime/command_request.hpp"
#include "main/command_table.hpp"

// True when the name is one of the commands: the call has then been answered
// (a synchronous command) or handed to a task that answers it. False when no
// command has the name: nothing has been answered.
bool dispatch_command(CommandRequest request);

// Binds, runs and answers one call of the command on the calling thread. A
// body that throws is reported as a panic and still answers, so the page
// never waits for nothing.
void run_command(const CommandSpec& command, CommandRequest request);

// Answers the call; the handle is spent.
void reply_to_command(ReplyHandle reply, CommandReply outcome);

// What the command runner calls: dispatches, and answers "Command {name} not
// found" when no command has the name. The window hands its bridge
// dispatch_command instead; the bridge answers unknown names itself.
void handle_command_call(CommandRequest request);
