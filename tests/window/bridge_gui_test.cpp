// The bridge in a real engine: calls, answers, events and the page's globals.
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "utils/json_string.hpp"
#include "window_harness.hpp"

// This test program's jsc_value_to_json stands in for the engine's, so that
// the page can post raw text: an object {rawMessage: TEXT} reaches the
// channel's handler as TEXT itself; any other value is written by the engine.
// A deep message comes only this way: the engine's copy of a posted object
// crashes the page's process before 30,000 levels.
extern "C" char* jsc_value_to_json(JSCValue* value, guint indent) {
  // RTLD_NEXT finds the next definition after this one, which is the library's. The static
  // resolves it once, on first call.
  static const auto engine = reinterpret_cast<char* (*)(JSCValue*, guint)>(dlsym(RTLD_NEXT, "jsc_value_to_json"));
  // Non-objects and objects without rawMessage are written by the engine unchanged.
  if (!jsc_value_is_object(value) || !jsc_value_object_has_property(value, "rawMessage"))
    return engine(value, indent);
  // The property comes back as a new reference, so it is released once converted. The string from
  // jsc_value_to_string is returned for the caller to free with g_free, as it would the engine's
  // JSON.
  JSCValue* raw = jsc_value_object_get_property(value, "rawMessage");
  char* text = jsc_value_to_string(raw);
  g_object_unref(raw);
  return text;
}

namespace {

// The program's commands as the tests need them.
bool fake_commands(CommandRequest request) {
  // The arguments arrive either as text or as RawBytes. When they are bytes, args is null and
  // "echo" answers "null".
  const std::string* args = std::get_if<std::string>(&request.arguments);
  if (request.name == "echo") {
    request.reply({true, args ? *args : "null"});
  } else if (request.name == "echo_bytes") {
    const auto* raw = std::get_if<RawBytes>(&request.arguments);
    // The bytes are dumped as a JSON array. Uint16Array([258]) arrives as bytes 2 and 1 on this
    // little-endian host and answers "[2,1]".
    request.reply({true, raw ? nlohmann::json(raw->bytes).dump() : "null"});
  } else if (request.name == "echo_later") {
    std::string payload = args ? *args : "null";
    // The request is moved into a detached thread, so the reply comes after the handler has
    // already returned true, from another thread.
    std::thread([request = std::move(request), payload] { request.reply({true, payload}); }).detach();
  } else if (request.name == "garbled") {
    request.reply({true, "{not json"});
  } else if (request.name == "fail") {
    request.reply({false, json_string("it failed on purpose")});
  } else if (request.name == "throws") {
    // The bridge turns the exception into "Command throws failed: boom".
    throw std::runtime_error("boom");
  } else if (request.name == "drop") {
    // Returns without answering: the bridge still answers once.
  } else {
    // Returning false marks the command as unknown, and the bridge answers "Command x not found".
    return false;
  }
  return true;
}

std::string invoke_script(std::string_view command, std::string_view args_json) {
  // The text is an async function body. The command is JSON-quoted, but args_json is spliced in as
  // script, so "undefined" or "new Uint8Array(...)" are evaluated in the page. A fulfilment
  // becomes {ok} and a rejection becomes {rejected}.
  return "try { return { ok: await window.__LAUNCHER_IPC__.invoke(" + json_string(command) + ", " +
         std::string(args_json) + ") }; } catch (e) { return { rejected: e }; }";
}

// A call with its invoke arguments given as script; a call that never settles
// answers "unsettled" after a few seconds.
std::string settle_script(std::string_view invoke_arguments) {
  // The whole argument list is script, so the command name itself can be a non-text value. Racing
  // against a 3000 ms timer lets a call that hangs report 'unsettled' instead of stalling the
  // test.
  return "const call = window.__LAUNCHER_IPC__.invoke(" + std::string(invoke_arguments) +
         ").then((ok) => ({ ok }), (rejected) => ({ rejected }));"
         "return await Promise.race([call, new Promise((r) => setTimeout(() => r('unsettled'), 3000))]);";
}

class BridgeTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test gets its own window with
  // fake_commands.
  TestWindow window{fake_commands};
};

TEST_F(BridgeTest, WindowMainIsFixedAt1200By900WithTitleAndOpaqueIcon) {
  GtkWindow* gtk_window = window.main().webview().window();
  // The size, resizability and title are read only after spin_until sees the window mapped.
  ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window)); }));
  int width = 0, height = 0;
  gtk_window_get_size(gtk_window, &width, &height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 900);
  EXPECT_FALSE(gtk_window_get_resizable(gtk_window));
  EXPECT_STREQ(gtk_window_get_title(gtk_window), "tarvolin-launcher");

  GdkPixbuf* icon = gtk_window_get_icon(gtk_window);
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_width(icon), 256);
  ASSERT_EQ(gdk_pixbuf_get_height(icon), 256);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon));
  const guchar* pixels = gdk_pixbuf_read_pixels(icon);
  const int stride = gdk_pixbuf_get_rowstride(icon);
  int transparent = 0;
  // Rows are addressed by stride, which can exceed width × 4. Byte 3 of each 4-byte pixel is
  // alpha, since has_alpha was asserted. For example, pixel (1, 2) has its alpha at 2 × stride +
  // 7.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) transparent += pixels[y * stride + x * 4 + 3] != 255;
  EXPECT_EQ(transparent, 0);
}

TEST_F(BridgeTest, PageLoadsModuleScriptStylesheetDynamicImportAndImage) {
  // The probe polls every 10 ms until the dynamically imported chunk sets chunkValue, and waits
  // for the image's load or error, so naturalWidth is read only once the image has settled.
  const std::string probe = R"JS(
      while (window.chunkValue === undefined) await new Promise((r) => setTimeout(r, 10));
      const art = document.getElementById("art");
      if (!art.complete) await new Promise((r) => { art.onload = r; art.onerror = r; });
      return { main: window.mainLoaded, chunk: window.chunkValue,
               background: getComputedStyle(document.body).backgroundColor, artWidth: art.naturalWidth,
               path: location.pathname };)JS";
  // window.js returns the script's result as JSON text, which is compared with the expected JSON.
  EXPECT_EQ(window.js(probe),
            same_json(R"X({"main":true,"chunk":"chunk sees shared","background":"rgb(1, 2, 3)","artWidth":3,"path":"/"})X"));
}

TEST_F(BridgeTest, PageGlobalsExistBeforePageScripts) {
  // transformCallback returns a number, the id that the page later passes as a handler or
  // callback.
  EXPECT_EQ(window.js("return { platform: window.__LAUNCHER_OS__.platform, "
                      "invoke: typeof window.__LAUNCHER_IPC__.invoke, "
                      "transform: typeof window.__LAUNCHER_IPC__.transformCallback(() => {}) };"),
            same_json(R"({"platform":"linux","invoke":"function","transform":"number"})"));
}

struct CallCase {
  std::string command;
  std::string args;
  std::string answer;
};

TEST_F(BridgeTest, EveryCallIsAnsweredOnceWithItsResultOrError) {
  // Rejections carry text. An unknown command answers "not found", an ACL refusal answers "not
  // allowed by ACL", and a handler that drops its request still gets exactly one answer. Bad event
  // arguments name both the argument and the command.
  const CallCase cases[] = {
      {"echo", R"({"installPath":"/games/pelrune"})", R"({"ok":{"installPath":"/games/pelrune"}})"},
      {"echo", "undefined", R"({"ok":{}})"},
      {"echo_later", R"([1,2])", R"({"ok":[1,2]})"},
      {"echo_bytes", "new Uint8Array([0, 7, 255])", R"({"ok":[0,7,255]})"},
      {"echo_bytes", "new Uint16Array([258]).buffer", R"({"ok":[2,1]})"},
      {"fail", "{}", R"({"rejected":"it failed on purpose"})"},
      {"x", "{}", R"({"rejected":"Command x not found"})"},
      {"throws", "{}", R"({"rejected":"Command throws failed: boom"})"},
      {"drop", "{}", R"({"rejected":"Command drop ended without an answer"})"},
      {"garbled", "{}", R"({"rejected":"Command garbled answered with malformed JSON"})"},
      {"plugin:app|version", "{}", R"({"ok":"0.1.110"})"},
      {"plugin:dialog|message", "{}", R"({"rejected":"Command plugin:dialog|message not allowed by ACL"})"},
      {"plugin:image|new", "{}", R"({"rejected":"Command plugin:image|new not found"})"},
      {"plugin:event|listen", R"({"event":"bad name!","handler":7})",
       R"({"rejected":"invalid args `event` for command `plugin:event|listen`: malformed event name"})"},
  };
  // The command is streamed after each failure, so a failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(window.js(invoke_script(c.command, c.args)), same_json(c.answer)) << c.command;
}

// Calls that cannot be read or sent are refused at once with a text, and the
// window goes on answering.
TEST_F(BridgeTest, CallsThatCannotBeReadOrSentRejectWithATextAndTheWindowKeepsAnswering) {
  // The engine escapes a lone surrogate as "\ud800", which nlohmann/json's reader refuses.
  const std::pair<std::string, std::string> unreadable[] = {
      {R"({ text: "a\ud800b" })", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
      {R"({ ["\udc00"]: 1 })", "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
  };
  for (const auto& [args, reason] : unreadable) {
    // settle_script guards these calls with the timeout, and args is spliced after the quoted
    // name.
    const auto answer = nlohmann::json::parse(window.js(settle_script("'echo', " + args)));
    const auto rejected = answer.is_object() ? answer.value("rejected", nlohmann::json()) : nlohmann::json();
    // If no text rejection came back, the whole answer is dumped so the failure message shows what
    // did arrive.
    const std::string text = rejected.is_string() ? rejected.get<std::string>() : answer.dump();
    EXPECT_THAT(text, testing::StartsWith("invalid args for command echo: parse error"));
    EXPECT_THAT(text, testing::HasSubstr(reason));
  }

  // These values cannot become JSON in the page, so the call is rejected before anything is
  // posted, with the reason appended.
  const CallCase cases[] = {
      {"echo", "() => 1", R"({"rejected":"invalid args for command echo: a function cannot be sent"})"},
      {"echo", "Symbol()", R"({"rejected":"invalid args for command echo: a symbol cannot be sent"})"},
      {"echo", "(() => { const c = {}; c.c = c; return c; })()",
       R"({"rejected":"invalid args for command echo: JSON.stringify cannot serialize cyclic structures."})"},
      {"echo", "{ n: 1n }", R"({"rejected":"invalid args for command echo: JSON.stringify cannot serialize BigInt."})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window.js(settle_script(json_string(c.command) + ", " + c.args)), same_json(c.answer)) << c.args;

  // Each name is the whole argument list. A non-text name is rejected with its type, and a name
  // with a lone surrogate is rejected as malformed.
  const std::pair<std::string, std::string> names[] = {
      {"5", R"({"rejected":"Command name must be text, not number"})"},
      {"null", R"({"rejected":"Command name must be text, not null"})"},
      {"undefined", R"({"rejected":"Command name must be text, not undefined"})"},
      {"'a\\ud800'", R"X({"rejected":"Command name must be well-formed text (it holds a lone surrogate)"})X"},
  };
  for (const auto& [name, answer] : names) EXPECT_EQ(window.js(settle_script(name)), same_json(answer)) << name;
  // A correctly paired surrogate round-trips as the single character.
  EXPECT_EQ(window.js(invoke_script("echo", R"({ text: "a\ud83d\ude00b" })")), same_json(R"({"ok":{"text":"a😀b"}})"));
}

// Arguments cross as text made in the page, so nesting deeper than the
// engine's own message copy takes is no crash.
TEST_F(BridgeTest, DeeplyNestedArgumentsCrossTheChannel) {
  // The answer's depth is counted by following element 0 until it is no longer an array, so 30000
  // wraps must come back as 30000.
  EXPECT_EQ(window.js(R"JS(
      let deep = 1;
      for (let i = 0; i < 30000; ++i) deep = [deep];
      const answer = await window.__LAUNCHER_IPC__.invoke("echo", { deep });
      let depth = 0;
      for (let v = answer.deep; Array.isArray(v); v = v[0]) ++depth;
      return depth;)JS"),
            "30000");
}

// Messages posted as text straight to the channel, nested past the limit that
// the window takes (32768 levels), are refused without a crash: answered when
// their callbacks can be read, dropped when not; the next call is answered,
// and an event payload at the limit still reaches its listener.
TEST_F(BridgeTest, MessagesNestedPastTheLimitAreRefusedAndTheNextCallIsAnswered) {
  // too_deep is the shared refusal reason. The final check sends a payload of 32767 arrays inside
  // the arguments object, which is 32768 levels in all, exactly the limit, so it must pass.
  const std::string too_deep = "nested more than 32768 levels deep";
  // postMessage is wrapped on the handler's prototype just long enough to copy the token off one
  // real call, then restored in finally. nested(d) builds d opening and d closing brackets.
  // postRaw posts {rawMessage} so the replacement jsc_value_to_json hands the text through
  // unchanged.
  ASSERT_EQ(window.js(R"JS(
      const ipc = window.__LAUNCHER_IPC__;
      const channel = window.webkit.messageHandlers.launcher_ipc;
      // The bridge's token, read off one call on its way out.
      const handler = Object.getPrototypeOf(channel);
      const post = handler.postMessage;
      handler.postMessage = function (message) { window.token = message.token; return post.call(this, message); };
      try { await ipc.invoke("echo", {}); } finally { handler.postMessage = post; }
      window.nested = (depth) => "[".repeat(depth) + "]".repeat(depth);
      // Deeper than a copy of the value could recurse on a stack of 8 MiB in any build.
      window.farPast = 1000000;
      // Posts the text that `message` makes of a call's callback ids, then calls "echo". Answers are
      // sent in order, so the posted call has settled by the time the echo call is answered, or never will.
      window.postRaw = async (message) => {
        let posted = "unsettled";
        const callback = ipc.transformCallback((ok) => { posted = { ok }; }, true);
        const error = ipc.transformCallback((rejected) => { posted = { rejected }; }, true);
        channel.postMessage({ rawMessage: message(callback, error) });
        const next = await ipc.invoke("echo", { next: 1 });
        return { posted, next };
      };
      return typeof window.token;)JS"),
            "\"string\"");

  struct RawCase {
    std::string nested_part;
    std::string message;  // script of the message text, from `callback` and `error`
    std::string answer;
  };
  // The three cases nest in different places: inside the arguments text, as the arguments value,
  // and as the token. In the third case no callback is ever called, so posted stays "unsettled".
  const RawCase cases[] = {
      {"a payload in the arguments' text",
       R"(JSON.stringify({ cmd: "plugin:event|emit", callback, error, token: window.token,
                           args: `{"event":"deep","payload":${nested(farPast)}}` }))",
       R"({"rejected":"invalid args for command plugin:event|emit: )" + too_deep + "\"}"},
      {"arguments as a value",
       R"(`{"cmd":"echo","callback":${callback},"error":${error},"token":"${window.token}",`
          + `"args":${nested(farPast)}}`)",
       R"({"rejected":"invalid args for command echo: )" + too_deep + "\"}"},
      {"the token",
       R"(`{"cmd":"echo","callback":${callback},"error":${error},"token":${nested(farPast)}}`)", R"("unsettled")"},
  };
  // Every case also expects the follow-up echo to answer {next: 1}, which shows the channel still
  // works after each refusal.
  for (const auto& c : cases) {
    EXPECT_EQ(window.js("return await window.postRaw((callback, error) => " + c.message + ");"),
              same_json(R"({"posted":)" + c.answer + R"(,"next":{"next":1}})"))
        << c.nested_part;
  }

  // The arguments at the limit: the object that holds the payload is one level.
  EXPECT_EQ(window.js(R"JS(
      const ipc = window.__LAUNCHER_IPC__;
      let payload = "unheard";
      const handler = ipc.transformCallback((e) => { payload = e.payload; });
      await ipc.invoke("plugin:event|listen", { event: "deep", handler });
      // The event reaches its listener before the call that sent it is answered.
      const sent = await ipc.invoke("plugin:event|emit", { event: "deep", payload: JSON.parse(window.nested(32767)) });
      let depth = 0;
      for (let v = payload; Array.isArray(v); v = v[0]) ++depth;
      return { sent, depth };)JS"),
            same_json(R"({"sent":null,"depth":32767})"));
}

// Three listeners are registered: "tick" for any target, "tick" for the label "other", and "done"
// for "main". Only the first and last should fire in this window.
TEST_F(BridgeTest, EventsFromAWorkerArriveInOrderAndStopAfterUnlisten) {
  const std::string subscribe = R"JS(
      const ipc = window.__LAUNCHER_IPC__;
      window.ticks = [];
      window.others = [];
      window.done = false;
      window.tickId = await ipc.invoke("plugin:event|listen", { event: "tick", target: { kind: "Any" },
          handler: ipc.transformCallback((e) => window.ticks.push(e)) });
      await ipc.invoke("plugin:event|listen", { event: "tick", target: { kind: "AnyLabel", label: "other" },
          handler: ipc.transformCallback((e) => window.others.push(e)) });
      await ipc.invoke("plugin:event|listen", { event: "done", target: { kind: "AnyLabel", label: "main" },
          handler: ipc.transformCallback(() => { window.done = true; }) });
      return typeof window.tickId;)JS";
  ASSERT_EQ(window.js(subscribe), "\"number\"");

  // The handle is taken on the test thread and copied into the worker thread.
  Window target = window.main().bridge().window_handle();
  std::thread([target] {
    // Payloads "0" to "999" are JSON text, so each e.payload arrives as the number i, which is
    // what lets the order be checked.
    for (int i = 0; i < 1000; ++i) emit_to_window(target, "tick", std::to_string(i));
  }).join();
  // spin_until polls until all 1000 ticks are in, and only then is the order checked.
  ASSERT_TRUE(spin_until([&] { return window.js("return window.ticks.length;") == "1000"; }));
  EXPECT_EQ(window.js("return window.ticks.every((e, i) => e.payload === i && e.event === 'tick' && "
                      "e.id === window.tickId);"),
            "true");
  EXPECT_EQ(window.js("return window.others.length;"), "0");

  // A successful unlisten answers null.
  EXPECT_EQ(window.js("return await window.__LAUNCHER_IPC__.invoke('plugin:event|unlisten', "
                      "{ event: 'tick', eventId: window.tickId });"),
            "null");
  // Events arrive in order, so once "done" has fired, the ten ticks sent before it have had their
  // chance to arrive. The count must stay 1000.
  std::thread([target] {
    for (int i = 0; i < 10; ++i) emit_to_window(target, "tick", "null");
    emit_to_window(target, "done", "null");
  }).join();
  ASSERT_TRUE(spin_until([&] { return window.js("return window.done;") == "true"; }));
  EXPECT_EQ(window.js("return window.ticks.length;"), "1000");
}

TEST_F(BridgeTest, MainWindowStaysOnItsOwnOrigin) {
  // The page tries to navigate to a file URL. After a 100 ms wait, the webview must still be on
  // its own origin.
  window.js("location.href = 'file:///etc/hostname'; return null;");
  window.js("await new Promise((r) => setTimeout(r, 100)); return null;");
  EXPECT_EQ(window.main().webview().uri(), "launcher://localhost/");
}

TEST_F(BridgeTest, DiagnosticsWindowOpensWithoutTheBridge) {
  // A popup opened with an empty URL must exist and must hold neither __LAUNCHER_IPC__ nor
  // __LAUNCHER_OS__.
  const std::string open_report = R"JS(
      const report = window.open("", "_blank", "width=800,height=600,scrollbars=yes,resizable=yes");
      if (!report) return { opened: false };
      report.document.write("<title>Manifest Diagnostics Report</title><body>SUCCESS</body>");
      report.document.close();
      return { opened: true, bridge: "__LAUNCHER_IPC__" in report, os: "__LAUNCHER_OS__" in report };)JS";
  EXPECT_EQ(window.js(open_report), same_json(R"({"opened":true,"bridge":false,"os":false})"));
}

// The toplevel windows that are not in `before`.
std::vector<GtkWindow*> new_windows(GList* before) {
  std::vector<GtkWindow*> found;
  // The list is new, but its windows are not referenced, so only the list is freed.
  GList* now = gtk_window_list_toplevels();
  for (GList* item = now; item; item = item->next)
    if (!g_list_find(before, item->data)) found.push_back(GTK_WINDOW(item->data));
  g_list_free(now);
  return found;
}

TEST_F(BridgeTest, AWindowThePageOpensShowsItsDocumentTitleInItsFrame) {
  // The snapshot is taken before the page opens its window and freed once the new one has been
  // found.
  GList* before = gtk_window_list_toplevels();
  window.js(R"JS(
      window.report = window.open("", "_blank", "width=800,height=600");
      window.report.document.write("<title>Manifest Diagnostics Report</title><body>SUCCESS</body>");
      window.report.document.close();
      return null;)JS");
  std::vector<GtkWindow*> opened;
  // The assignment inside the lambda keeps the last set found once polling ends.
  ASSERT_TRUE(spin_until([&] { return !(opened = new_windows(before)).empty(); }));
  g_list_free(before);
  ASSERT_EQ(opened.size(), 1u);
  GtkWindow* report = opened.front();
  const auto title = [&] {
    const char* text = gtk_window_get_title(report);
    // The title can be null before the page sets one, so a placeholder stands in for it rather
    // than building a std::string from a null pointer.
    return std::string(text ? text : "(no title)");
  };
  EXPECT_TRUE(spin_until([&] { return title() == "Manifest Diagnostics Report"; })) << title();

  // A later change to the document title must also reach the frame, while the main window keeps
  // its own title.
  window.js("window.report.document.title = 'Second title'; return null;");
  EXPECT_TRUE(spin_until([&] { return title() == "Second title"; })) << title();
  EXPECT_STREQ(gtk_window_get_title(window.main().webview().window()), "tarvolin-launcher");
}

}  // namespace
