#include "webview/bridge.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <random>

#include "runtime/console.hpp"
#include "runtime/error_reply.hpp"
#include "utils/json_string.hpp"
#include "webview/bridge_script.hpp"
#include "webview/call_message.hpp"
#include "webview/platform_commands.hpp"

namespace {

constexpr std::string_view channel_name = "launcher_ipc";
using json = nlohmann::json;

std::string random_token() {
  std::random_device device;
  std::string token;
  static constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
}

// Delivers one JSON value to a page callback. The value travels as a JSON
// string literal that the page parses, so no answer text ever becomes code.
std::string callback_script(std::uint32_t id, std::string_view value_json) {
  std::string script = "window.";
  script += bridge_global;
  script += ".runCallback(";
  script += std::to_string(id);
  script += ", JSON.parse(";
  append_json_string(script, value_json);
  script += "));";
  return script;
}

}  // namespace

struct Bridge::State : std::enable_shared_from_this<Bridge::State> {
  Webview* webview;
  Webview::Dispatcher dispatch;
  BridgeOptions options;
  std::string token = random_token();
  PageListeners listeners;

  // From any thread: runs the page callback `id` with `value_json`.
  void deliver(std::uint32_t id, std::string value_json) {
    dispatch([weak = weak_from_this(), id, value = std::move(value_json)] {
      if (auto self = weak.lock()) self->webview->evaluate(callback_script(id, value));
    });
  }

  // From any thread: one event to every listener that takes the target
  // window, or to every listener when there is no target.
  void emit(std::string event, std::optional<std::string> target, std::string payload_json) {
    if (!is_valid_event_name(event)) return;
    dispatch([weak = weak_from_this(), event = std::move(event), target = std::move(target),
              payload = std::move(payload_json)] {
      auto self = weak.lock();
      if (!self) return;
      for (const auto& [id, listener] : self->listeners.all()) {
        if (listener.event != event || (target && !listener.takes(*target))) continue;
        std::string delivered = "{\"event\":";
        append_json_string(delivered, event);
        delivered += ",\"payload\":" + payload + ",\"id\":" + std::to_string(id) + "}";
        self->webview->evaluate(callback_script(listener.handler, delivered));
      }
    });
  }

  Window window_handle() {
    return Window{[weak = weak_from_this()](std::string_view event, std::string payload) {
      if (auto self = weak.lock()) self->emit(std::string(event), self->options.window->label, std::move(payload));
    }};
  }

  void handle_message(const std::string& text, const std::string& page_uri);
  CommandReply run_framework_command(const std::string& name, const CommandArguments& arguments);
};

namespace {

// One call from the page. It is answered exactly once: by the first reply,
// or, when every copy of the reply handle is dropped unanswered, with an error.
class PendingCall {
 public:
  PendingCall(std::string name, std::weak_ptr<Bridge::State> bridge, std::uint32_t on_result, std::uint32_t on_error)
      : name_(std::move(name)), bridge_(std::move(bridge)), on_result_(on_result), on_error_(on_error) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
  ~PendingCall() {
    if (!answered_.exchange(true)) send(error_reply("Command " + name_ + " ended without an answer"));
  }

  void answer(CommandReply reply) {
    if (answered_.exchange(true)) return;
    // The page parses what it gets; text that does not parse would leave the call unanswered.
    if (!json::accept(reply.json)) reply = error_reply("Command " + name_ + " answered with malformed JSON");
    send(std::move(reply));
  }

 private:
  void send(CommandReply reply) {
    if (auto bridge = bridge_.lock()) bridge->deliver(reply.ok ? on_result_ : on_error_, std::move(reply.json));
  }

  std::string name_;
  std::weak_ptr<Bridge::State> bridge_;
  std::uint32_t on_result_;
  std::uint32_t on_error_;
  std::atomic<bool> answered_{false};
};

}  // namespace

void Bridge::State::handle_message(const std::string& text, const std::string& page_uri) {
  auto message = read_call_message(text, token);
  if (!message) {
    print_stderr(message.error());
    return;
  }
  const std::string& name = message.value().name;
  auto call = std::make_shared<PendingCall>(name, weak_from_this(), message.value().on_result,
                                            message.value().on_error);
  const PageOrigin origin{page_uri.starts_with(options.local_scheme + "://"), page_uri};
  try {
    const bool framework = name.starts_with("plugin:");
    if (framework) {
      if (Status allowed = options.check_access(name, options.window->label, origin); !allowed) {
        call->answer(error_reply(allowed.error()));
        return;
      }
    } else if (!origin.local) {
      // Program commands are not in the access tables; only our own pages reach them.
      call->answer(error_reply("Command " + name + " not allowed by ACL"));
      return;
    }
    auto& arguments = message.value().arguments;
    if (!arguments) {
      call->answer(error_reply("invalid args for command " + name + ": " + arguments.error()));
      return;
    }
    if (framework) {
      call->answer(run_framework_command(name, arguments.value()));
      return;
    }
    Window window = window_handle();
    CommandRequest request{name, std::move(arguments).value(), std::move(window), options.app,
                           [call](CommandReply reply) { call->answer(std::move(reply)); }};
    if (!options.run_command(std::move(request))) call->answer(command_not_found(name));
  } catch (const std::exception& e) {
    call->answer(error_reply("Command " + name + " failed: " + e.what()));
  }
}

CommandReply Bridge::State::run_framework_command(const std::string& name, const CommandArguments& arguments) {
  PlatformScope scope{*options.config, *options.window, *webview, listeners,
                      [this](std::string event, std::optional<std::string> target, std::string payload) {
                        emit(std::move(event), std::move(target), std::move(payload));
                      }};
  return run_platform_command(name, scope, arguments);
}

Bridge::Bridge(Webview& webview, BridgeOptions options) : state_(std::make_shared<State>()) {
  state_->webview = &webview;
  state_->dispatch = webview.dispatcher();
  state_->options = std::move(options);
  webview.add_document_start_script(bridge_script(channel_name, state_->token, state_->options.platform));
  webview.bind(std::string(channel_name), [weak = std::weak_ptr<State>(state_)](std::string text, std::string uri) {
    if (auto state = weak.lock()) state->handle_message(text, uri);
  });
  // A new page starts with no subscriptions; stale handler ids would be unknown to it.
  webview.on_page_committed([weak = std::weak_ptr<State>(state_)](const std::string&) {
    if (auto state = weak.lock()) state->listeners.clear();
  });
}

Bridge::~Bridge() = default;

Window Bridge::window_handle() { return state_->window_handle(); }
