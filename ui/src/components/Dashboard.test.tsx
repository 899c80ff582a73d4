import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred, inTurn, never, rejectWith } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { gameCalls as calledCommands, settle } from "@/test/run";
import { dismissedToasts, toastTuples } from "@/test/toastLog";
import { Toaster } from "@/components/ui/toaster";
import { getVersion } from "@/lib/bridge";
import { checkLauncherUpdate } from "@/lib/launcherUpdate/checkLauncherUpdate";
import Dashboard from "./Dashboard";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));
// The status card, the settings dialog and the update check have tests of their own.
vi.mock("./ServerStatus", () => ({ ServerStatus: () => null }));
vi.mock("./SettingsModal", () => ({ SettingsModal: () => null }));
vi.mock("@/lib/launcherUpdate/checkLauncherUpdate", () => ({ checkLauncherUpdate: vi.fn(async () => {}) }));
// Watched only for when it is called.
vi.mock("@/lib/bridge", async (importActual) => {
  const actual = await importActual<typeof import("@/lib/bridge")>();
  return { ...actual, getVersion: vi.fn(actual.getVersion) };
});

const PATH = "/games/pelrune";
const INSTALL = { install_path: PATH, server_type: "test", complete: true };
const NOTICE = ["Verifying files...", "Checking your installation...", undefined, 999_999];
const PLAY_ROW = ["Play", "Settings", "Wine Config", "More Info"];

const verifyCall = ["verify_files_for_specific_server", { installPath: null, serverType: "test" }];
const downloadCall = (files: string[]) => [
  "start_download_for_specific_server",
  { installPath: PATH, files, serverType: "test" },
];

let bridge: ReturnType<typeof installFakeBridge>;
let answers: Record<string, unknown>;

const installBridge = fakeEachTest();

/** Renders the dashboard over a scripted back end and lets every timer and answer run out. */
async function renderDashboard(script: Record<string, unknown>) {
  answers = { "plugin:app|version": never, get_download_state: null, ...script };
  bridge = installBridge({ platform: "linux", answers });
  const view = render(<Dashboard />);
  await settle();
  return view;
}

/** The game card's buttons, as the player reads them. */
function cardButtons() {
  const card = screen.getByRole("heading", { level: 2, name: "Quellmar Vostrand 2" }).parentElement!;
  return within(card)
    .getAllByRole("button")
    .map((button) => button.textContent + ((button as HTMLButtonElement).disabled ? " (disabled)" : ""));
}

function cardButton(name: string) {
  const card = screen.getByRole("heading", { level: 2, name: "Quellmar Vostrand 2" }).parentElement!;
  return within(card).getByRole("button", { name });
}

const gameCalls = () => calledCommands(bridge);

describe("start-up check", () => {
  const NO_FILES = "No files to download for server test";
  const rows: {
    name: string;
    state?: unknown;
    verify?: unknown[];
    download?: unknown[];
    buttons: string[];
    toasts: unknown[][];
    calls: unknown[][];
  }[] = [
    { name: "no state", state: null, buttons: ["Setup", "More Info"], toasts: [], calls: [] },
    { name: "a state without a path", state: { install_path: "", complete: false }, buttons: ["Setup", "More Info"], toasts: [], calls: [] },
    { name: "a failed state read", state: rejectWith("boom"), buttons: ["Setup", "More Info"], toasts: [], calls: [] },
    { name: "a clean install", verify: [[]], buttons: PLAY_ROW, toasts: [NOTICE], calls: [verifyCall] },
    {
      name: "one repair",
      verify: [["data/a.pak"], []],
      download: [null],
      buttons: PLAY_ROW,
      toasts: [NOTICE, ["Downloading files...", "Downloading 1 files."]],
      calls: [verifyCall, downloadCall(["data/a.pak"]), verifyCall],
    },
    {
      name: "a repair after the retry",
      verify: [["a", "b"], ["b"], []],
      download: [null],
      buttons: PLAY_ROW,
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 2 files."],
        ["Repair Successful", "All files verified successfully after retry."],
      ],
      calls: [verifyCall, downloadCall(["a", "b"]), verifyCall, downloadCall(["b"]), verifyCall],
    },
    {
      name: "a failed repair with three paths",
      verify: [["a", "b", "c"]],
      download: [null],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 3 files."],
        [
          "Repair Failed",
          "Some files could not be repaired after retry. Files still mismatched: a, b, c. " +
            "Please try verifying again or check your internet connection.",
          "destructive",
          15_000,
        ],
      ],
      calls: [verifyCall, downloadCall(["a", "b", "c"]), verifyCall, downloadCall(["a", "b", "c"]), verifyCall],
    },
    {
      name: "a failed repair with five paths",
      verify: [["a", "b", "c", "d", "e"]],
      download: [null],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 5 files."],
        [
          "Repair Failed",
          "Some files could not be repaired after retry. Files still mismatched: a, b, c.... " +
            "Please try verifying again or check your internet connection.",
          "destructive",
          15_000,
        ],
      ],
      calls: [
        verifyCall,
        downloadCall(["a", "b", "c", "d", "e"]),
        verifyCall,
        downloadCall(["a", "b", "c", "d", "e"]),
        verifyCall,
      ],
    },
    {
      name: "nothing to download at start-up, then nothing to fix",
      verify: [["a"], []],
      download: [rejectWith(NO_FILES)],
      buttons: PLAY_ROW,
      toasts: [NOTICE, ["Downloading files...", "Downloading 1 files."]],
      calls: [verifyCall, downloadCall(["a"]), verifyCall],
    },
    {
      name: "nothing to download at start-up, yet files to fix",
      verify: [["a"]],
      download: [rejectWith(NO_FILES)],
      buttons: ["Verify files", "More Info"],
      toasts: [NOTICE, ["Downloading files...", "Downloading 1 files."], ["Download Error", NO_FILES, "destructive", 10_000]],
      calls: [verifyCall, downloadCall(["a"]), verifyCall],
    },
    {
      name: "nothing to download at start-up, then a failed check",
      verify: [["a"], rejectWith("Failed to fetch manifest from http://127.0.0.1/")],
      download: [rejectWith(NO_FILES)],
      buttons: ["Verify files", "More Info"],
      toasts: [NOTICE, ["Downloading files...", "Downloading 1 files."], ["Download Error", NO_FILES, "destructive", 10_000]],
      calls: [verifyCall, downloadCall(["a"]), verifyCall],
    },
    {
      name: "a start-up download failing without a text",
      verify: [["a"]],
      download: [rejectWith("")],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 1 files."],
        ["Download Error", "Unknown download error occurred", "destructive", 10_000],
      ],
      calls: [verifyCall, downloadCall(["a"])],
    },
    {
      name: "nothing to download at the retry, then nothing to fix",
      verify: [["a", "b"], ["b"], []],
      download: [null, rejectWith(NO_FILES)],
      buttons: PLAY_ROW,
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 2 files."],
        ["Verification Complete", "All files are now verified."],
      ],
      calls: [verifyCall, downloadCall(["a", "b"]), verifyCall, downloadCall(["b"]), verifyCall],
    },
    {
      name: "nothing to download at the retry, yet files to fix",
      verify: [["a", "b", "c", "d"], ["a", "b", "c", "d"], ["d"]],
      download: [null, rejectWith(NO_FILES)],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 4 files."],
        ["Repair Failed", "Retry failed. Files still mismatched: a, b, c.... Please try verifying again.", "destructive"],
      ],
      calls: [
        verifyCall,
        downloadCall(["a", "b", "c", "d"]),
        verifyCall,
        downloadCall(["a", "b", "c", "d"]),
        verifyCall,
      ],
    },
    {
      name: "nothing to download at the retry, then a failed check",
      verify: [["a"], ["b"], rejectWith("Verification cancelled")],
      download: [null, rejectWith(NO_FILES)],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Downloading files...", "Downloading 1 files."],
        ["Repair Failed", "Retry failed. Files still mismatched: b. Please try verifying again.", "destructive"],
      ],
      calls: [verifyCall, downloadCall(["a"]), verifyCall, downloadCall(["b"]), verifyCall],
    },
    {
      name: "a cancelled check",
      verify: [rejectWith("Verification cancelled")],
      buttons: ["Verify files", "More Info"],
      toasts: [NOTICE],
      calls: [verifyCall],
    },
    {
      name: "a check cancelled after the download",
      verify: [["a"], rejectWith("Verification cancelled")],
      download: [null],
      buttons: ["Verify files", "More Info"],
      toasts: [NOTICE, ["Downloading files...", "Downloading 1 files."]],
      calls: [verifyCall, downloadCall(["a"]), verifyCall],
    },
    {
      name: "a check failing without a text",
      verify: [rejectWith("")],
      buttons: ["Verify files", "More Info"],
      toasts: [
        NOTICE,
        ["Verification error", "Could not verify files. Check permissions or try Setup again.", "destructive"],
      ],
      calls: [verifyCall],
    },
    {
      name: "a check failing with a text",
      verify: [rejectWith("No install state found")],
      buttons: ["Verify files", "More Info"],
      toasts: [NOTICE, ["Verification error", "No install state found", "destructive"]],
      calls: [verifyCall],
    },
  ];

  it.each(rows)("$name", async ({ state = INSTALL, verify = [[]], download = [null], buttons, toasts, calls }) => {
    await renderDashboard({
      get_download_state: inTurn(state),
      verify_files_for_specific_server: inTurn(...verify),
      start_download_for_specific_server: inTurn(...download),
    });

    expect(cardButtons()).toEqual(buttons);
    expect(toastTuples()).toEqual(toasts);
    expect(gameCalls()).toEqual([["get_download_state", {}], ...calls]);
    expect(dismissedToasts).toEqual(toasts.length > 0 ? ["Verifying files..."] : []);
  });

  it("waits 2 s after the download, 5 s before the retry and 6 s after it", async () => {
    answers = {
      "plugin:app|version": never,
      get_download_state: INSTALL,
      verify_files_for_specific_server: inTurn(["a"], ["a"], []),
      start_download_for_specific_server: null,
    };
    bridge = installBridge({ platform: "linux", answers });
    render(<Dashboard />);
    const commandCount = () => gameCalls().length;
    const after = async (ms: number) => {
      await act(() => vi.advanceTimersByTimeAsync(ms));
      return commandCount();
    };

    expect(await after(0)).toBe(3); // state, verify, download
    expect([await after(1_999), await after(1)]).toEqual([3, 4]);
    expect([await after(4_999), await after(1)]).toEqual([4, 5]);
    expect([await after(5_999), await after(1)]).toEqual([5, 6]);
    expect(cardButtons()).toEqual(PLAY_ROW);
  });

  it("shows the file being downloaded with its own percentage", async () => {
    const download = deferred();
    await renderDashboard({
      get_download_state: INSTALL,
      verify_files_for_specific_server: inTurn(["data/a.pak"]),
      start_download_for_specific_server: download.answer,
    });
    act(() =>
      bridge.emit("download-progress", {
        file_name: "data/a.pak",
        bytes_downloaded: 1_000,
        total_bytes: 3_000,
        current_file: 1,
        total_files: 1,
      }),
    );

    expect(cardButtons()).toEqual(["Downloading...", "More Info"]);
    expect(screen.getByText("Downloading: data/a.pak (1/1)")).toBeTruthy();
    expect(screen.getByText("33%")).toBeTruthy();
  });
});

describe("refreshLauncherState", () => {
  const rows: { name: string; state?: unknown; verify: unknown; after?: unknown; buttons: string[] }[] = [
    { name: "nothing to fix", verify: [], buttons: PLAY_ROW },
    { name: "files to fix", verify: ["a"], buttons: ["Verify files", "More Info"] },
    { name: "a failed check", verify: rejectWith("Failed to fetch manifest"), buttons: ["Verify files", "More Info"] },
    { name: "a check cancelled, download complete", verify: rejectWith("Verification cancelled"), after: INSTALL, buttons: PLAY_ROW },
    {
      name: "a check cancelled, download incomplete",
      verify: rejectWith("Verification cancelled"),
      after: { ...INSTALL, complete: false },
      buttons: ["Downloading...", "More Info"],
    },
    {
      name: "a check cancelled, state unreadable",
      verify: rejectWith("Verification cancelled"),
      after: rejectWith("gone"),
      buttons: ["Verify files", "More Info"],
    },
    // After "Reset All Game Data" there is no install: Play must not stay offered.
    { name: "no recorded install", state: null, verify: [], buttons: ["Setup", "More Info"] },
  ];

  it.each(rows)("$name", async ({ state = INSTALL, verify, after = INSTALL, buttons }) => {
    await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: inTurn([]) });
    expect(cardButtons()).toEqual(PLAY_ROW);
    answers.get_download_state = inTurn(state, after);
    const check = deferred();
    const outcome = inTurn(verify);
    answers.verify_files_for_specific_server = () => check.answer().then(outcome);
    const callsBefore = gameCalls().length;

    act(() => void window.refreshLauncherState!());
    await act(() => vi.advanceTimersByTimeAsync(0));
    if (state) expect(cardButtons()).toEqual(["Verifying... (disabled)", "More Info"]);
    check.resolve(null);
    await settle();

    expect(cardButtons()).toEqual(buttons);
    expect(toastTuples()).toEqual([NOTICE]);
    expect(gameCalls().slice(callsBefore).map(([cmd]) => cmd)).not.toContain("start_download_for_specific_server");
  });
});

describe("after Reset All Game Data", () => {
  it("the card offers Setup without the progress row of the last check", async () => {
    await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: inTurn([]) });
    act(() => bridge.emit("verify-progress", { file_name: "data/d.pak", current_file: 4, total_files: 4 }));
    answers.get_download_state = null;

    await act(() => window.refreshLauncherState!());

    expect(cardButtons()).toEqual(["Setup", "More Info"]);
    expect(screen.queryByText(/^Verifying: /)).toBeNull();
    expect(screen.queryByText(/%$/)).toBeNull();
  });
});

describe("Play", () => {
  async function renderReady(script: Record<string, unknown> = {}) {
    await renderDashboard({
      get_download_state: INSTALL,
      verify_files_for_specific_server: inTurn([]),
      update_server_config: null,
      launch_exe: null,
      ...script,
    });
  }

  function playCalls() {
    return gameCalls().filter(([cmd]) => cmd === "update_server_config" || cmd === "launch_exe");
  }

  it("writes the login configuration, then starts the game", async () => {
    await renderReady();
    fireEvent.click(cardButton("Play"));
    await settle();
    expect(playCalls()).toEqual([
      ["update_server_config", { installPath: PATH, serverType: "test" }],
      ["launch_exe", { installPath: PATH, exeName: "Pelrune.exe" }],
    ]);
  });

  it("does nothing more when the state left ready while the install state was read", async () => {
    await renderReady();
    const state = deferred();
    answers.get_download_state = state.answer;
    fireEvent.click(cardButton("Play"));
    act(() => bridge.emit("download-error", "Failed to download data/a.pak"));
    state.resolve(INSTALL);
    await settle();
    expect(playCalls()).toEqual([]);
  });

  it.each([
    ["the launch", { launch_exe: inTurn(rejectWith("Executable not found at: /games/pelrune/Pelrune.exe")) },
      "Executable not found at: /games/pelrune/Pelrune.exe (Context: Game launch)", 2],
    ["writing the configuration", { update_server_config: inTurn(rejectWith("Invalid server type: x")) },
      "Invalid server type: x (Context: Game launch)", 1],
  ])("reports a failure of %s on the card", async (_, script, text, callCount) => {
    await renderReady(script);
    fireEvent.click(cardButton("Play"));
    await settle();
    expect(toastTuples().at(-1)).toEqual(["Launch Failed", text, "destructive"]);
    expect(playCalls()).toHaveLength(callCount);
  });
});

describe("events", () => {
  it("a download error makes a ready install verify again", async () => {
    await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: inTurn([]) });
    act(() => bridge.emit("download-error", "Failed to create file <b>x</b>"));
    expect(cardButtons()).toEqual(["Verify files", "More Info"]);
    expect(toastTuples().at(-1)).toEqual(["Download Error", "Failed to create file <b>x</b>", "destructive", 10_000]);
  });

  it("a download error while no install is recorded leaves the card on Setup", async () => {
    // The wizard's first download: progress, then the server fails before anything was recorded.
    await renderDashboard({ get_download_state: null });
    act(() =>
      bridge.emit("download-progress", { file_name: "a", bytes_downloaded: 1, total_bytes: 2, current_file: 1, total_files: 2 }),
    );
    expect(cardButtons()).toEqual(["Downloading...", "More Info"]);
    act(() => bridge.emit("download-error", "Failed to download a: HTTP 503 - Service Unavailable"));
    await settle();
    expect(cardButtons()).toEqual(["Setup", "More Info"]);
  });

  it("a completed download is checked again 4 s later", async () => {
    await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: inTurn(["a"], []) });
    expect(cardButtons()).toEqual(["Verify files", "More Info"]);
    const verifications = () => gameCalls().filter(([cmd]) => cmd === "verify_files_for_specific_server").length;
    const before = verifications();
    answers.start_download_for_specific_server = never;

    act(() => bridge.emit("download-complete", null));
    await act(() => vi.advanceTimersByTimeAsync(3_999));
    expect(verifications()).toBe(before);
    await settle();
    expect(verifications()).toBe(before + 1);
    expect(cardButtons()).toEqual(PLAY_ROW);
  });

  it.each([
    ["verify-progress", { file_name: "a", current_file: 1, total_files: 0 }, "Verifying: a (1/0)", "Verify files"],
    ["download-progress", { file_name: "a", bytes_downloaded: 0, total_bytes: 0, current_file: 1, total_files: 2 },
      "Downloading: a (1/2)", "Downloading..."],
  ])("a %s payload with a total of 0 shows no progress row", async (event, payload, label, button) => {
    await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: never });
    act(() => bridge.emit(event, payload));
    expect(cardButtons()[0]).toBe(button);
    expect(screen.queryByText(label)).toBeNull();
    expect(screen.queryByText(/%$/)).toBeNull();
  });
});

describe("hooks and the wizard", () => {
  it("launchSettings starts the settings program under the placeholder path when nothing is recorded", async () => {
    await renderDashboard({ launch_exe: inTurn(rejectWith("Executable not found")) });
    await act(() => window.launchSettings!() as Promise<void>);
    expect(gameCalls().at(-1)).toEqual(["launch_exe", { installPath: "/path/to/install", exeName: "Pelrune_Setup.exe" }]);
    expect(toastTuples()).toEqual([["Error", "Failed to launch Pelrune_Setup.exe", "destructive"]]);
  });

  it("subscribes once and removes its hooks and subscriptions when it unmounts", async () => {
    const { unmount } = await renderDashboard({ get_download_state: INSTALL, verify_files_for_specific_server: inTurn(["a"], []) });
    expect(typeof window.refreshLauncherState).toBe("function");
    expect(typeof window.launchSettings).toBe("function");
    // Four for the dashboard, three for the wizard, subscribed once whatever the state went through.
    expect(bridge.listenerCount()).toBe(7);
    unmount();
    await settle();
    expect(window.refreshLauncherState).toBeUndefined();
    expect(window.launchSettings).toBeUndefined();
    expect(bridge.listenerCount()).toBe(0);
  });

  it.each([
    ["a completed install", INSTALL, true],
    ["an incomplete one", { ...INSTALL, complete: false }, false],
  ])("closing the wizard refreshes only %s, 500 ms later", async (_, stateAfterSetup, refreshes) => {
    await renderDashboard({ get_download_state: inTurn(null, stateAfterSetup), verify_files_for_specific_server: [] });
    fireEvent.click(cardButton("Setup"));
    expect(screen.getByText("Confirm Ownership")).toBeTruthy();

    fireEvent.click(screen.getByText("Confirm Ownership").closest(".fixed")!);
    expect(screen.queryByText("Confirm Ownership")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(gameCalls()).toHaveLength(1);
    await settle();

    expect(cardButtons()).toEqual(refreshes ? PLAY_ROW : ["Setup", "More Info"]);
    expect(gameCalls().some(([cmd]) => cmd === "verify_files_for_specific_server")).toBe(refreshes);
  });
});

describe("footer", () => {
  it.each([
    ["the version", "0.1.110", "Launcher Version: 0.1.110"],
    ["Unknown when the version cannot be read", rejectWith("Command plugin:app|version not allowed by ACL"), "Launcher Version: Unknown"],
  ])("shows %s", async (_, version, text) => {
    vi.useRealTimers();
    bridge = installBridge({ platform: "linux", answers: { "plugin:app|version": inTurn(version), get_download_state: null } });
    render(<Dashboard />);
    expect(screen.getByText("Launcher Version: Loading...")).toBeTruthy();
    expect(await screen.findByText(text)).toBeTruthy();
  });
});

describe("launcher update check", () => {
  it("starts once when the dashboard mounts, after the version read", async () => {
    vi.mocked(checkLauncherUpdate).mockClear();
    vi.mocked(getVersion).mockClear();
    const view = await renderDashboard({});
    view.rerender(<Dashboard />);
    expect(checkLauncherUpdate).toHaveBeenCalledTimes(1);
    const [versionRead] = vi.mocked(getVersion).mock.invocationCallOrder;
    expect(versionRead).toBeLessThan(vi.mocked(checkLauncherUpdate).mock.invocationCallOrder[0]);
  });

  it("shows its notice again once the start-up check is ready, when the start-up toasts pushed it out", async () => {
    const UPDATE = "New Launcher Version Available";
    vi.mocked(checkLauncherUpdate).mockImplementationOnce(async (notice) => notice.show({ title: UPDATE }));
    await renderDashboard({
      get_download_state: INSTALL,
      verify_files_for_specific_server: inTurn(["a"], []),
      start_download_for_specific_server: null,
    });
    render(<Toaster />);
    const titles = () => toastTuples().map(([title]) => title);
    const closeToastOnScreen = async () => {
      fireEvent.click(document.querySelector("[toast-close]")!);
      await act(() => vi.advanceTimersByTimeAsync(0));
    };

    // Ready, with "Downloading files..." still on screen: the notice waits for it to close.
    expect(cardButtons()).toEqual(PLAY_ROW);
    expect(titles()).toEqual([UPDATE, "Verifying files...", "Downloading files..."]);
    await closeToastOnScreen();
    expect(titles()).toEqual([UPDATE, "Verifying files...", "Downloading files...", UPDATE]);
    expect(screen.getAllByText(UPDATE)).toHaveLength(1);
    // Closed by the player, it does not come back.
    await closeToastOnScreen();
    // The dashboard and the wizard both report it.
    act(() => bridge.emit("download-error", "Failed to download a"));
    await closeToastOnScreen();
    await settle();
    expect(titles().slice(4)).toEqual(["Download Error", "Download Error"]);
  });
});
