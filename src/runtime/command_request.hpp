// One call of a command from the page, as the bridge hands it to the
// dispatcher, and the handles through which a command reaches back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The window that made a call: events sent through it reach its page.
// A failed send changes nothing, so emit returns nothing.
struct Window {
  std::function<void(std::string_view event, std::string payload_json)> emit;
};

// Sends a named event with a JSON payload (compact JSON text) to the window.
inline void emit_to_window(const Window& window, std::string_view event, std::string payload_json) {
  if (window.emit) window.emit(event, std::move(payload_json));
}

// Answers one folder-picker dialog: called once with the chosen folder or
// nothing; a callback destroyed without being called means the dialog was
// discarded.
using FolderPickedCallback = std::function<void(std::optional<std::string> folder)>;

// The application, reached through the calling window.
struct AppHandle {
  // Shows the native folder picker without blocking the event loop.
  std::function<void(FolderPickedCallback on_picked)> pick_folder;
};

// The outcome of a call: the JSON text of the result, or the error value
// (always a JSON string).
struct CommandReply {
  bool ok;
  std::string json;
  friend bool operator==(const CommandReply&, const CommandReply&) = default;
};

// One-shot: called exactly once per answered call, from any thread.
using ReplyHandle = std::function<void(CommandReply)>;

// The body of a call: JSON text of the argument object, or raw bytes.
struct RawBytes {
  std::vector<std::uint8_t> bytes;
};
using CommandArguments = std::variant<std::string, RawBytes>;

struct CommandRequest {
  std::string name;
  CommandArguments arguments;
  Window window;
  AppHandle app;
  ReplyHandle reply;
};
