/*
 * Builds the script the webview runs at document start to give the page its bridge and OS globals.
 * bridge_script copies a fixed JavaScript template and fills five placeholders with the channel
 * name, the per-bridge token, the two global names and the platform. In pages with no opener, the
 * script posts each invoke with the token and two one-shot callback ids. The native side answers
 * by calling runCallback with one of those ids, and each callback deletes the other.
 */
#include "webview/bridge_script.hpp"

#include "utils/json_string.hpp"

namespace {

// Placeholders are replaced by JSON string literals. The channel and the token
// are captured here, so later page code can neither reach the raw channel's
// token nor replace the functions (both globals are frozen).
constexpr std::string_view script_template = R"JS((() => {
  // Windows the page opens (the diagnostics report) share the engine's
  // content set-up; they get no bridge.
  if (window.opener !== null) return;
  const channel = window.webkit.messageHandlers[@CHANNEL@];
  const token = @TOKEN@;
  const callbacks = new Map();
  const draw = new Uint32Array(1);
  const newId = () => {
    do crypto.getRandomValues(draw); while (draw[0] === 0 || callbacks.has(draw[0]));
    return draw[0];
  };
  const transformCallback = (callback, once = false) => {
    const id = newId();
    callbacks.set(id, { callback, once });
    return id;
  };
  const runCallback = (id, value) => {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(value);
  };
  const bytesOf = (value) =>
    value instanceof ArrayBuffer ? new Uint8Array(value)
      : ArrayBuffer.isView(value) ? new Uint8Array(value.buffer, value.byteOffset, value.byteLength)
      : null;
  // What the native side reads: the command name as well-formed text and the
  // arguments as JSON text made here, so the message itself always crosses
  // the channel, and a call that cannot be sent is refused at once.
  const encode = (cmd, args) => {
    if (typeof cmd !== "string")
      return { refused: `Command name must be text, not ${cmd === null ? "null" : typeof cmd}` };
    if (!cmd.isWellFormed()) return { refused: "Command name must be well-formed text (it holds a lone surrogate)" };
    const raw = bytesOf(args);
    if (raw) return { message: { cmd, raw: Array.from(raw) } };
    let text;
    try {
      text = JSON.stringify(args);
    } catch (e) {
      return { refused: `invalid args for command ${cmd}: ${e?.message ?? e}` };
    }
    if (text === undefined) return { refused: `invalid args for command ${cmd}: a ${typeof args} cannot be sent` };
    return { message: { cmd, args: text } };
  };
  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    const { message, refused } = encode(cmd, args);
    if (refused !== undefined) {
      reject(refused);
      return;
    }
    const callback = transformCallback((value) => { callbacks.delete(error); resolve(value); }, true);
    const error = transformCallback((reason) => { callbacks.delete(callback); reject(reason); }, true);
    try {
      channel.postMessage({ ...message, callback, error, token });
    } catch (e) {
      callbacks.delete(callback);
      callbacks.delete(error);
      throw e;
    }
  });
  Object.defineProperty(window, @BRIDGE@, { value: Object.freeze({ invoke, transformCallback, runCallback }) });
  Object.defineProperty(window, @OS@, { value: Object.freeze({ platform: @PLATFORM@ }) });
})();
)JS";

// Only the first occurrence is replaced, and each placeholder appears once in the template; the
// value goes in as a quoted JSON string, never as raw script text.
void replace(std::string& text, std::string_view placeholder, std::string_view value) {
  auto at = text.find(placeholder);
  text.replace(at, placeholder.size(), json_string(value));
}

}  // namespace

std::string bridge_script(std::string_view channel, std::string_view token, std::string_view platform) {
  // Each call starts again from the template, so every bridge's script carries its own token.
  std::string script(script_template);
  replace(script, "@CHANNEL@", channel);
  // The page sends this token with every message, and the native side passes the same token to
  // read_call_message.
  replace(script, "@TOKEN@", token);
  // These become quoted property names for Object.defineProperty, which leaves both globals
  // non-writable and non-configurable by default.
  replace(script, "@BRIDGE@", bridge_global);
  replace(script, "@OS@", os_global);
  replace(script, "@PLATFORM@", platform);
  return script;
}
