import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, inTurn, rejectWith } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { gameCalls, settle } from "@/test/run";
import { toastTuples } from "@/test/toastLog";
import { SettingsModal } from "./SettingsModal";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

const PATH = "/games/pelrune";
const STATE = { install_path: PATH, server_type: "live", complete: true };
const LONG = 10_000;

let bridge: ReturnType<typeof installFakeBridge>;
let hookCalls: [string, number][];
let start: number;

const installBridge = fakeEachTest();

beforeEach(() => {
  start = Date.now();
  hookCalls = [];
  window.refreshServerStatus = () => hookCalls.push(["refreshServerStatus", Date.now() - start]);
  window.refreshLauncherState = () => hookCalls.push(["refreshLauncherState", Date.now() - start]);
});

afterEach(() => {
  delete window.refreshServerStatus;
  delete window.refreshLauncherState;
});

/** The header's side: owns the open flag. */
function Host({ initiallyOpen }: { initiallyOpen: boolean }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <>
      <button onClick={() => setOpen(true)}>open settings</button>
      <SettingsModal openModal={open} onOpenChange={setOpen} />
    </>
  );
}

async function renderSettings(answers: Record<string, unknown>, { platform = "linux", open = true } = {}) {
  bridge = installBridge({
    platform,
    answers: { debug_read_state: "{}", get_download_state: STATE, ...answers },
  });
  render(<Host initiallyOpen={open} />);
  await settle();
  start = Date.now();
  bridge.calls.length = 0;
}

const isOpen = () => screen.queryByRole("heading", { name: "Settings" }) !== null;
const serverSelect = () => screen.getByRole("combobox") as HTMLSelectElement;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

async function chooseServer(value: string) {
  fireEvent.change(serverSelect(), { target: { value } });
  await settle();
}

describe("server change", () => {
  const updated = ["Server Updated", "Server configuration updated to test. Verifying files for new server..."];
  const update = ["update_server_config", { installPath: PATH, serverType: "test" }];
  const verify = ["verify_files_for_specific_server", { installPath: null, serverType: "test" }];
  const download = ["start_download_for_specific_server", { installPath: PATH, files: ["a.pak"], serverType: "test" }];

  it.each([
    ["no installation path", { get_download_state: inTurn(STATE, { server_type: "live" }) },
      [["Error", "No installation path found. Please set up the game first.", "destructive"]],
      [], [["get_download_state", {}]]],
    ["no install state at all", { get_download_state: inTurn(STATE, rejectWith("boom")) },
      [["Error", "No installation path found. Please set up the game first.", "destructive"]],
      [], [["get_download_state", {}]]],
    ["the update failing", { update_server_config: inTurn(rejectWith("Invalid server type: test")) },
      [["Error", "Failed to update server configuration.", "destructive"]],
      [], [["get_download_state", {}], update]],
    ["nothing to repair", { update_server_config: null, verify_files_for_specific_server: [] },
      [updated, ["Files Verified", "All files are up to date for the test server."]],
      [["refreshServerStatus", 200], ["refreshLauncherState", 700]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify]],
    ["a list downloaded", { update_server_config: null, verify_files_for_specific_server: ["a.pak"],
      cancel_verification: null, start_download_for_specific_server: null },
      [updated, ["Server Switch Complete", "Successfully switched to test server and downloaded required files."]],
      [["refreshServerStatus", 200], ["refreshServerStatus", 500], ["refreshLauncherState", 700], ["refreshLauncherState", 1500]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify, ["cancel_verification", {}], download]],
    ["the download failing", { update_server_config: null, verify_files_for_specific_server: ["a.pak"],
      cancel_verification: inTurn(rejectWith("ignored")),
      start_download_for_specific_server: inTurn(rejectWith("Failed to download a.pak: 404 Not Found")) },
      [updated, ["Download Error", "Failed to download files for test server: Failed to download a.pak: 404 Not Found", "destructive", LONG]],
      [["refreshServerStatus", 200], ["refreshLauncherState", 700]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify, ["cancel_verification", {}], download]],
    ["the download failing without a text", { update_server_config: null, verify_files_for_specific_server: ["a.pak"],
      cancel_verification: null, start_download_for_specific_server: inTurn(rejectWith("")) },
      [updated, ["Download Error", "Failed to download files for test server: Unknown download error occurred", "destructive", LONG]],
      [["refreshServerStatus", 200], ["refreshLauncherState", 700]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify, ["cancel_verification", {}], download]],
    ["the verification cancelled", { update_server_config: null,
      verify_files_for_specific_server: inTurn(rejectWith("Verification cancelled")) },
      [updated, ["Server Switch Complete", "Server configuration updated to test. Files have been synchronized."]],
      [["refreshServerStatus", 200], ["refreshLauncherState", 700], ["refreshServerStatus", 1500], ["refreshLauncherState", 2000]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify]],
    ["another verification error", { update_server_config: null, debug_read_state: inTurn("{}", rejectWith("gone")),
      verify_files_for_specific_server: inTurn(rejectWith("Failed to fetch manifest from http://127.0.0.1/m.json: refused")) },
      [updated, ["Verification Warning",
        "Could not verify files for new server: Failed to fetch manifest from http://127.0.0.1/m.json: refused. Please verify files manually."]],
      [["refreshServerStatus", 200], ["refreshLauncherState", 700]],
      [["get_download_state", {}], update, ["debug_read_state", {}], verify]],
  ])("%s", async (_, answers, toasts, hooks, calls) => {
    await renderSettings(answers);
    await chooseServer("test");
    expect(toastTuples()).toEqual(toasts);
    expect(hookCalls).toEqual(hooks);
    expect(gameCalls(bridge)).toEqual(calls);
    // The select shows the choice whatever happened, and the dialog stays open.
    expect(serverSelect().value).toBe("test");
    expect(isOpen()).toBe(true);
  });

  it("verifies 500 ms after the update, and runs without the hooks", async () => {
    delete window.refreshServerStatus;
    delete window.refreshLauncherState;
    await renderSettings({ update_server_config: null, verify_files_for_specific_server: [] });
    fireEvent.change(serverSelect(), { target: { value: "development" } });
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(gameCalls(bridge).map(([cmd]) => cmd)).not.toContain("verify_files_for_specific_server");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(gameCalls(bridge).at(-1)).toEqual(["verify_files_for_specific_server", { installPath: null, serverType: "development" }]);
    await settle();
    expect(toastTuples().at(-1)).toEqual(["Files Verified", "All files are up to date for the development server."]);
  });

  it("keeps the select, Change and Reset disabled while a switch runs", async () => {
    const verification = deferred<string[]>();
    await renderSettings({ update_server_config: null, verify_files_for_specific_server: verification.answer });
    fireEvent.change(serverSelect(), { target: { value: "test" } });
    await act(() => vi.advanceTimersByTimeAsync(1_000));

    expect([serverSelect().disabled, button("Change").disabled, button("Reset All Game Data").disabled]).toEqual([true, true, true]);
    fireEvent.click(button("Change"));
    expect(gameCalls(bridge).map(([cmd]) => cmd)).not.toContain("select_install_directory");

    await act(async () => verification.resolve([]));
    await settle();
    expect([serverSelect().disabled, button("Change").disabled, button("Reset All Game Data").disabled]).toEqual([false, false, false]);
  });
});

describe("directory change", () => {
  const NEW = "/mnt/games/pelrune";
  const change = ["change_install_directory", { newPath: NEW }];
  const changed = ["Directory Changed", `Game directory changed to: ${NEW}. Starting verification and download...`];

  it.each([
    ["the picker cancelled", { select_install_directory: null }, [], [], [["select_install_directory", {}]], true, PATH],
    ["the picker failing", { select_install_directory: inTurn(rejectWith("Failed to receive directory selection result: closed. Dialog may have been interrupted.")) },
      [["Directory Change Error", "Failed to receive directory selection result: closed. Dialog may have been interrupted.", "destructive", LONG]],
      [], [["select_install_directory", {}]], true, PATH],
    ["the change failing without a text", { select_install_directory: NEW, cancel_verification: inTurn(rejectWith("ignored")),
      change_install_directory: inTurn(rejectWith("")) },
      [["Directory Change Error", "Failed to change game directory. Please try again.", "destructive", LONG]],
      [], [["select_install_directory", {}], ["cancel_verification", {}], change], true, PATH],
    ["nothing to download", { select_install_directory: NEW, cancel_verification: null, change_install_directory: null,
      get_download_state: inTurn(STATE, { install_path: NEW, server_type: "test" }), force_full_verification: [] },
      [changed, ["Directory Ready", "All files are already present in the new directory."]],
      [["refreshLauncherState", 1000]],
      [["select_install_directory", {}], ["cancel_verification", {}], change, ["get_download_state", {}],
        ["force_full_verification", { serverType: "test" }]], false, NEW],
    ["a full download", { select_install_directory: NEW, cancel_verification: null, change_install_directory: null,
      get_download_state: inTurn(STATE, { install_path: NEW, server_type: "test" }), force_full_verification: ["a.pak"],
      start_download_for_specific_server: null },
      [changed, ["Downloading Files", "Starting full download to new directory..."]],
      [["refreshLauncherState", 1500]],
      [["select_install_directory", {}], ["cancel_verification", {}], change, ["get_download_state", {}],
        ["force_full_verification", { serverType: "test" }],
        ["start_download_for_specific_server", { installPath: NEW, files: null, serverType: "test" }]], false, NEW],
    ["a failed verification", { select_install_directory: NEW, cancel_verification: null, change_install_directory: null,
      force_full_verification: inTurn(rejectWith("No download state found")) },
      [changed, ["Verification Error", "Failed to verify files in new directory: No download state found", "destructive", LONG]],
      [], [["select_install_directory", {}], ["cancel_verification", {}], change, ["get_download_state", {}],
        ["force_full_verification", { serverType: "live" }]], false, NEW],
    ["a state without a server type", { select_install_directory: NEW, cancel_verification: null, change_install_directory: null,
      get_download_state: inTurn(STATE, { install_path: NEW, server_type: "" }) },
      [changed], [], [["select_install_directory", {}], ["cancel_verification", {}], change, ["get_download_state", {}]], false, NEW],
  ])("%s", async (_, answers, toasts, hooks, calls, staysOpen, shownDirectory) => {
    await renderSettings(answers);
    fireEvent.click(button("Change"));
    await settle();
    expect(toastTuples()).toEqual(toasts);
    expect(hookCalls).toEqual(hooks);
    expect(gameCalls(bridge)).toEqual(calls);
    expect(isOpen()).toBe(staysOpen);
    fireEvent.click(screen.getByText("open settings"));
    expect((screen.getByLabelText("Game Directory") as HTMLInputElement).value).toBe(shownDirectory);
  });

  it("closes right after the toast and verifies 1,000 ms later", async () => {
    await renderSettings({ select_install_directory: NEW, cancel_verification: null, change_install_directory: null,
      force_full_verification: [] });
    fireEvent.click(button("Change"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(isOpen()).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(gameCalls(bridge).map(([cmd]) => cmd)).not.toContain("get_download_state");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(gameCalls(bridge).map(([cmd]) => cmd)).toContain("get_download_state");
  });
});

describe("reset", () => {
  it("resets, closes, refreshes the status card at once and the launcher 500 ms later, keeps the directory", async () => {
    await renderSettings({ reset_game_data: null, get_download_state: { ...STATE, server_type: "development" } });
    expect(serverSelect().value).toBe("development");
    fireEvent.click(button("Reset All Game Data"));
    await settle();
    expect(toastTuples()).toEqual([["Game Data Reset",
      "All game configuration has been reset. You will need to set up the game again."]]);
    expect(hookCalls).toEqual([["refreshServerStatus", 0], ["refreshLauncherState", 500]]);
    expect(isOpen()).toBe(false);

    bridge.remove();
    bridge = installBridge({ platform: "linux", answers: { get_download_state: null } });
    fireEvent.click(screen.getByText("open settings"));
    await settle();
    expect((screen.getByLabelText("Game Directory") as HTMLInputElement).value).toBe(PATH);
    // Without an install state a new Setup installs from live.
    expect(serverSelect().value).toBe("live");
  });

  it("stays open with an error when the reset fails", async () => {
    await renderSettings({ reset_game_data: inTurn(rejectWith("Failed to remove download state file '/c/d.json': busy. Check permissions.")) });
    fireEvent.click(button("Reset All Game Data"));
    await settle();
    expect(toastTuples()).toEqual([["Error", "Failed to reset game data. Please try again.", "destructive"]]);
    expect(hookCalls).toEqual([]);
    expect(isOpen()).toBe(true);
  });
});

describe("loading and layout", () => {
  it("shows the loading box until the server is known", async () => {
    const raw = deferred<string>();
    bridge = installBridge({ platform: "linux", answers: { debug_read_state: raw.answer, get_download_state: STATE } });
    render(<Host initiallyOpen />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Loading server configuration...")).toBeTruthy();
    expect(screen.queryByRole("combobox")).toBeNull();
    await act(async () => raw.resolve("{}"));
    await settle();
    expect(serverSelect().value).toBe("live");
  });

  it.each([
    ["no state file", { debug_read_state: inTurn(rejectWith("Failed to read state file: No such file or directory (os error 2)")),
      get_download_state: null }, "live"],
    ["a recorded server", { get_download_state: { ...STATE, server_type: "development" } }, "development"],
    ["a state without a server", { get_download_state: { ...STATE, server_type: "" } }, "live"],
  ])("selects the server from %s", async (_, answers, expected) => {
    await renderSettings(answers);
    expect(serverSelect().value).toBe(expected);
    expect([...serverSelect().options].map((option) => [option.value, option.text])).toEqual([
      ["live", "Live Server"], ["test", "Test Server"], ["development", "Development Server"],
    ]);
  });

  it("re-reads the directory at every opening, with one state read", async () => {
    await renderSettings({ get_download_state: inTurn(STATE, { ...STATE, install_path: "/other" }) }, { open: false });
    fireEvent.click(screen.getByText("open settings"));
    await settle();
    expect((screen.getByLabelText("Game Directory") as HTMLInputElement).value).toBe("/other");
    fireEvent.click(button("Cancel"));
    fireEvent.click(screen.getByText("open settings"));
    await settle();
    expect(gameCalls(bridge)).toEqual([["get_download_state", {}], ["get_download_state", {}]]);
  });

  it("shows the stored server at each opening, except one still being switched to", async () => {
    const update = deferred();
    await renderSettings(
      { get_download_state: inTurn(STATE, { ...STATE, server_type: "test" }), update_server_config: update.answer,
        verify_files_for_specific_server: [] },
      { open: false },
    );
    fireEvent.click(screen.getByText("open settings"));
    await settle();
    expect(serverSelect().value).toBe("test");

    fireEvent.change(serverSelect(), { target: { value: "development" } });
    fireEvent.click(button("Cancel"));
    // The install state still names test: the switch has not recorded its server yet.
    fireEvent.click(screen.getByText("open settings"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(serverSelect().value).toBe("development");
    update.resolve(null);
    await settle();
    expect(toastTuples().at(-1)).toEqual(["Files Verified", "All files are up to date for the development server."]);
  });

  it.each([
    ["linux", STATE, true],
    ["linux", { ...STATE, install_path: "" }, false],
    ["windows", STATE, false],
  ])("on %s with %j the Wine section is shown: %s", async (platform, state, shown) => {
    await renderSettings({ get_download_state: state, run_winecfg: inTurn(rejectWith("wine missing")) }, { platform });
    expect(screen.queryByRole("button", { name: "Open Wine Configuration" }) !== null).toBe(shown);
    if (!shown) return;
    fireEvent.click(button("Open Wine Configuration"));
    await settle();
    expect(gameCalls(bridge)).toEqual([["run_winecfg", { installPath: PATH }]]);
    expect(console.error).toHaveBeenCalledWith("Failed to launch Wine configuration:", "wine missing");
  });

  it.each(["Cancel", "Save Changes"])("%s only closes the dialog", async (name) => {
    await renderSettings({});
    fireEvent.click(button(name));
    await settle();
    expect(isOpen()).toBe(false);
    expect(gameCalls(bridge)).toEqual([]);
  });

  it("runs the diagnostics for the chosen server", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    await renderSettings({ get_download_state: { ...STATE, server_type: "test" }, debug_manifest_access: "report" });
    fireEvent.click(button("Test Manifest Access"));
    await settle();
    expect(gameCalls(bridge)).toEqual([["debug_manifest_access", { serverType: "test" }]]);
  });
});
