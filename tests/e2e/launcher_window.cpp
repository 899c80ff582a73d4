/*
 * Drives the launcher's real window from tests by running JavaScript in its page. Page helpers
 * build expression strings, with selectors and labels quoted by json_string. eventually() polls
 * such an expression inside the page, while eventually_here() polls a C++ check and pauses through
 * the page so the main loop keeps turning. Every page call goes through js(), which returns its
 * result as JSON text, so boolean answers are compared with "true".
 */
#include "launcher_window.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "main/command_dispatcher.hpp"
#include "utils/json_string.hpp"
#include "window_snapshot.hpp"

namespace {

// Each wait in the page gives up after this long; the slowest road (a repair
// with its pauses) takes a few seconds.
constexpr int wait_cap_ms = 50'000;

// The real commands, except that the folder picker answers at once.
CommandHandler commands_picking(std::filesystem::path folder) {
  // Copies the folder as a string into the handler, then gives each request a folder picker that
  // calls back at once, before the real dispatch.
  return [folder = folder.string()](CommandRequest request) {
    request.app.pick_folder = [folder](FolderPickedCallback on_picked) { on_picked(folder); };
    return dispatch_command(std::move(request));
  };
}

// A page function that finds the enabled button labelled `label` inside `selector`.
std::string find_button(std::string_view selector, std::string_view label) {
  // A missing scope yields an empty list, so find gives undefined rather than throwing.
  return "[...(document.querySelector(" + json_string(selector) + ")?.querySelectorAll('button') ?? [])]"
         ".find((b) => !b.disabled && b.textContent.trim() === " + json_string(label) + ")";
}

}  // namespace

std::string text_in(std::string_view selector, std::string_view text) {
  return "(document.querySelector(" + json_string(selector) + ")?.innerText ?? '').includes(" + json_string(text) +
         ")";
}

std::string button_in(std::string_view selector, std::string_view label) {
  return "Boolean(" + find_button(selector, label) + ")";
}

LauncherWindow::LauncherWindow(std::filesystem::path picked_folder)
    : window_(build_app_context(), commands_picking(std::move(picked_folder))) {}

bool LauncherWindow::eventually(const std::string& condition) {
  // The loop runs inside one async page call and checks every 50 ms until the cap, so a false
  // answer costs the full 50 seconds.
  return js("const giveUp = Date.now() + " + std::to_string(wait_cap_ms) +
            ";\n"
            "while (Date.now() < giveUp) {\n"
            "  if (" + condition + ") return true;\n"
            "  await new Promise((resolve) => setTimeout(resolve, 50));\n"
            "}\n"
            "return false;") == "true";
}

bool LauncherWindow::eventually_here(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_cap_ms);
  // done() is tried before any pause, so a condition that already holds returns at once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    // A pause in the page keeps the main loop turning meanwhile.
    js("await new Promise((resolve) => setTimeout(resolve, 50)); return null;");
  }
  return true;
}

std::string LauncherWindow::text(std::string_view selector) {
  const auto shown =
      nlohmann::json::parse(js("return document.querySelector(" + json_string(selector) + ")?.innerText ?? '';"),
                            nullptr, false);
  // Output that is not a JSON string, such as null, gives an empty text.
  return shown.is_string() ? shown.get<std::string>() : std::string();
}

bool LauncherWindow::click(std::string_view scope, std::string_view label) {
  return js("const button = " + find_button(scope, label) + ";\nbutton?.click();\nreturn Boolean(button);") == "true";
}

void LauncherWindow::record_events(std::string_view event) {
  const std::string name = json_string(event);
  // Each call resets that event's array before listening, so earlier payloads are dropped; a
  // failed ASSERT ends only this function, not the calling test.
  ASSERT_EQ(js("const ipc = window.__LAUNCHER_IPC__;\n"
               "window.recordedEvents = window.recordedEvents || {};\n"
               "const kept = (window.recordedEvents[" + name + "] = []);\n"
               "await ipc.invoke('plugin:event|listen', { event: " + name + ", target: { kind: 'Any' },\n"
               "    handler: ipc.transformCallback((e) => kept.push(e.payload)) });\n"
               "return true;"),
            "true");
}

std::string LauncherWindow::recorded_events(std::string_view event) {
  return js("return window.recordedEvents?.[" + json_string(event) + "] ?? null;");
}

bool LauncherWindow::open_settings() {
  js("document.querySelector('header button[aria-label=\"Settings\"]')?.click(); return null;");
  return eventually(text_in(open_dialog, "Test Manifest Access") + " && document.getElementById('server')");
}

bool LauncherWindow::choose_server(std::string_view server_type) {
  const std::string type = json_string(server_type);
  // The value is set through the HTMLSelectElement prototype's setter rather than the element's
  // own property, and a bubbling change event follows, so the page's handler sees the new value.
  return js("const select = document.getElementById('server');\n"
            "if (!select) return false;\n"
            "Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, " + type + ");\n"
            "select.dispatchEvent(new Event('change', { bubbles: true }));\n"
            "return select.value === " + type + ";") == "true";
}

void LauncherWindow::save_screenshot(std::string_view name) {
  // A toast slides in from below the window; the picture shows it in place.
  EXPECT_TRUE(eventually("[...document.querySelectorAll(" + json_string(toasts) +
                         ")].every((list) => list.getAnimations({ subtree: true })"
                         ".every((animation) => animation.playState !== 'running'))"));
  ::save_screenshot(view(), name);
}
