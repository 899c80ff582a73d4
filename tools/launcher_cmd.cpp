// launcher-cmd NAME [JSON-ARGS]: sends one command through the dispatcher the
// window uses, prints every event as "@event NAME PAYLOAD" and ends with
// "@ok RESULT" (exit 0) or "@error ERROR" (exit 1). The command's own
// diagnostic lines go to standard output and standard error as usual.
// A developer tool, not the launcher.
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <future>
#include <string>

#include "main/command_dispatcher.hpp"
#include "runtime/console.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    print_stderr("usage: launcher-cmd NAME [JSON-ARGS]");
    return 2;
  }
  std::string arguments = argc == 3 ? argv[2] : "{}";
  if (!nlohmann::json::accept(arguments)) {
    print_stderr("launcher-cmd: JSON-ARGS is not valid JSON: " + arguments);
    return 2;
  }

  std::promise<CommandReply> answered;
  std::future<CommandReply> answer = answered.get_future();
  CommandRequest request;
  request.name = argv[1];
  request.arguments = std::move(arguments);
  // Stands in for the window: each event becomes one line, in the order sent.
  request.window.emit = [](std::string_view event, std::string payload) {
    print_stdout("@event " + std::string(event) + " " + payload);
  };
  // There is no window to show a dialog on, so the picker answers as cancelled.
  request.app.pick_folder = [](FolderPickedCallback on_picked) { on_picked(std::nullopt); };
  request.reply = [&answered](CommandReply reply) { answered.set_value(std::move(reply)); };
  handle_command_call(std::move(request));

  CommandReply reply = answer.get();
  print_stdout((reply.ok ? "@ok " : "@error ") + reply.json);
  // Work the command left running (a watched game) must not hold the runner open.
  std::_Exit(reply.ok ? 0 : 1);
}
