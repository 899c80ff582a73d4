import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred, inTurn, never, rejectWith } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { gameCalls, settle } from "@/test/run";
import { toastTuples } from "@/test/toastLog";
import { Toaster } from "./ui/toaster";
import { SetupModal } from "./SetupModal";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

const PATH = "/games/pelrune";

let bridge: ReturnType<typeof installFakeBridge>;
let answers: Record<string, unknown>;

const installBridge = fakeEachTest();

function renderWizard(script: Record<string, unknown>, { platform = "linux", isOpen = true, installRecorded = true } = {}) {
  answers = {
    select_install_directory: PATH,
    cancel_verification: null,
    get_download_state: { install_path: PATH, server_type: "test", complete: false },
    start_download_for_specific_server: null,
    verify_files_for_specific_server: [],
    ...script,
  };
  bridge = installBridge({ platform, answers });
  const onClose = vi.fn();
  const view = render(<SetupModal isOpen={isOpen} onClose={onClose} installRecorded={installRecorded} />);
  return { ...view, onClose };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const title = () => screen.getByRole("heading", { level: 2 }).textContent;
const footer = () =>
  screen.getAllByRole("button").map((b) => b.textContent + ((b as HTMLButtonElement).disabled ? " (disabled)" : ""));

/** Ticks the box, picks the folder and starts the download. */
async function startDownload() {
  fireEvent.click(screen.getByLabelText("I confirm that I own a legal copy of the game."));
  fireEvent.click(button("Next"));
  fireEvent.click(button("Browse..."));
  await settle();
  fireEvent.click(button("Next"));
}

const downloadCall = (files: string[] | null, serverType = "test") => [
  "start_download_for_specific_server",
  { installPath: PATH, files, serverType },
];

describe("SetupModal", () => {
  it("walks from the confirmation to the folder and back, keeping what was chosen", async () => {
    renderWizard({ select_install_directory: inTurn(null, PATH) });
    expect(title()).toBe("Confirm Ownership");
    expect(footer()).toEqual(["Next (disabled)", "Wine Config"]);

    const box = screen.getByLabelText("I confirm that I own a legal copy of the game.");
    fireEvent.click(box);
    expect(button("Next").disabled).toBe(false);
    fireEvent.click(box);
    expect(button("Next").disabled).toBe(true);
    fireEvent.click(box);
    fireEvent.click(button("Next"));

    expect(title()).toBe("Select Installation Path");
    expect(footer()).toEqual(["Browse...", "Back", "Next (disabled)", "Wine Config"]);
    fireEvent.click(button("Browse..."));
    await settle();
    expect(toastTuples()).toEqual([]);
    expect(button("Next").disabled).toBe(true);

    fireEvent.click(button("Browse..."));
    await settle();
    expect((screen.getByLabelText("Select Installation Path") as HTMLInputElement).value).toBe(PATH);
    expect(toastTuples()).toEqual([["Directory Selected", `Selected directory: ${PATH}`]]);

    fireEvent.click(button("Back"));
    expect(title()).toBe("Confirm Ownership");
    expect((screen.getByLabelText("I confirm that I own a legal copy of the game.") as HTMLInputElement).checked).toBe(true);
    fireEvent.click(button("Next"));
    expect((screen.getByLabelText("Select Installation Path") as HTMLInputElement).value).toBe(PATH);
  });

  it("cancels running verifications, downloads everything, verifies and finishes", async () => {
    const download = deferred();
    renderWizard({ start_download_for_specific_server: download.answer });
    await startDownload();
    await settle();

    expect(title()).toBe("Downloading");
    expect(footer()).toEqual(["Next (disabled)", "Wine Config"]);
    act(() =>
      bridge.emit("download-progress", {
        file_name: "data/a.pak",
        bytes_downloaded: 50,
        total_bytes: 200,
        current_file: 1,
        total_files: 2,
      }),
    );
    expect(screen.getByText("data/a.pak")).toBeTruthy();
    expect(screen.getByText("File 1 of 2")).toBeTruthy();
    expect(screen.getByText("25%")).toBeTruthy();

    download.resolve(null);
    await settle();
    expect(title()).toBe("Finished");
    expect(footer()).toEqual(["Wine Config", "Play", "Settings"]);
    expect(toastTuples().at(-1)).toEqual([
      "Installation Complete",
      "Game files have been downloaded and verified successfully.",
    ]);
    expect(gameCalls(bridge)).toEqual([
      ["select_install_directory", {}],
      ["cancel_verification", {}],
      ["get_download_state", {}],
      downloadCall(null),
      ["get_download_state", {}],
      ["verify_files_for_specific_server", { installPath: PATH, serverType: "test" }],
    ]);
  });

  it("uses the live server when the state cannot be read and goes on when the cancel fails", async () => {
    renderWizard({ get_download_state: inTurn(rejectWith("gone")), cancel_verification: inTurn(rejectWith("busy")) });
    await startDownload();
    await settle();
    expect(title()).toBe("Finished");
    expect(gameCalls(bridge)).toContainEqual(downloadCall(null, "live"));
  });

  it("repairs twice with the files found wrong, then gives up on the verify step", async () => {
    const wrong = ["a", "b", "c", "d", "e"];
    renderWizard({ verify_files_for_specific_server: wrong });
    await startDownload();
    await settle();

    const downloads = gameCalls(bridge).filter(([cmd]) => cmd === "start_download_for_specific_server");
    expect(downloads).toEqual([downloadCall(null), downloadCall(wrong), downloadCall(wrong)]);
    expect(toastTuples().slice(1)).toEqual([
      ["Verification Complete", "5 files need to be updated. Starting repair..."],
      ["Verification Complete", "5 files need to be updated. Starting repair..."],
      [
        "Repair Failed",
        "Some files could not be repaired after retry. Files still mismatched: a, b, c.... " +
          "Please try verifying again or check your internet connection.",
        "destructive",
        15_000,
      ],
    ]);
    expect(title()).toBe("Verifying");
    expect(footer()).toEqual(["Next (disabled)", "Retry", "Wine Config"]);
  });

  it.each([
    ["with its text", rejectWith("No files to download for server test"), "No files to download for server test"],
    ["without a text", rejectWith(""), "Failed to download game files. Please try again."],
  ])("a download failing %s is reported and the wizard stays put, offering Retry", async (_, failure, text) => {
    renderWizard({ start_download_for_specific_server: inTurn(failure) });
    await startDownload();
    await settle();
    expect(title()).toBe("Downloading");
    expect(footer()).toEqual(["Next (disabled)", "Retry", "Wine Config"]);
    expect(toastTuples().at(-1)).toEqual(["Download Error", text, "destructive", 10_000]);
    expect(within(screen.getByRole("alert")).getByText(text)).toBeTruthy();
  });

  it("keeps saying why the first download failed after its toast has gone, until Retry starts again", async () => {
    const failure = "Failed to download data/a.pak: HTTP 503 - Service Unavailable";
    const retry = deferred();
    renderWizard({ start_download_for_specific_server: inTurn(rejectWith(failure), retry.answer()) });
    render(<Toaster />);
    await startDownload();
    await act(() => vi.advanceTimersByTimeAsync(0));
    const toastOnScreen = () => screen.queryAllByText(failure).some((element) => !element.closest("[role=alert]"));
    expect(toastOnScreen()).toBe(true);

    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(toastOnScreen()).toBe(false);
    const alert = screen.getByRole("alert");
    expect(within(alert).getByText("The download failed.")).toBeTruthy();
    expect(within(alert).getByText(failure)).toBeTruthy();
    // The rest of the step is as it was.
    expect(title()).toBe("Downloading");
    expect(screen.getByText("Downloading Files...")).toBeTruthy();
    expect(footer()).toEqual(["Next (disabled)", "Retry", "Wine Config"]);

    fireEvent.click(button("Retry"));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(title()).toBe("Downloading");
  });

  it.each([
    ["cancelled", "Verification cancelled", ["Verification Cancelled", "File verification was cancelled."]],
    ["failing", "Failed to fetch manifest from http://127.0.0.1/", [
      "Verification Error",
      "Failed to verify game files: Failed to fetch manifest from http://127.0.0.1/. Please try again.",
      "destructive",
    ]],
    ["failing without a text", "", ["Verification Error", "Failed to verify game files: . Please try again.", "destructive"]],
  ])("a verification %s is reported on the verify step", async (_, text, toast) => {
    renderWizard({ verify_files_for_specific_server: inTurn(rejectWith(text)) });
    await startDownload();
    await settle();
    expect(title()).toBe("Verifying");
    expect(footer()).toEqual(["Next (disabled)", "Retry", "Wine Config"]);
    expect(toastTuples().at(-1)).toEqual(toast);
  });

  it.each([
    ["its first download failed", { start_download_for_specific_server: inTurn(rejectWith("Failed to download data/a.pak: HTTP 503 - Service Unavailable"), null) }, "Downloading"],
    ["its verification failed", { verify_files_for_specific_server: inTurn(rejectWith("Failed to fetch manifest"), []) }, "Verifying"],
    ["its repair rounds failed", { verify_files_for_specific_server: inTurn(["a"], ["a"], ["a"], []) }, "Verifying"],
  ])("Retry after %s runs the whole chain again as a new run", async (_, script, failedOn) => {
    renderWizard(script);
    await startDownload();
    await settle();
    expect(title()).toBe(failedOn);
    const callsBefore = gameCalls(bridge).length;

    fireEvent.click(button("Retry"));
    expect(title()).toBe("Downloading");
    expect(footer()).toEqual(["Next (disabled)", "Wine Config"]);
    await settle();

    expect(gameCalls(bridge).slice(callsBefore)).toEqual([
      ["cancel_verification", {}],
      ["get_download_state", {}],
      downloadCall(null),
      ["get_download_state", {}],
      ["verify_files_for_specific_server", { installPath: PATH, serverType: "test" }],
    ]);
    expect(title()).toBe("Finished");
    expect(footer()).toEqual(["Wine Config", "Play", "Settings"]);
  });

  describe("reopened while the launcher offers Setup", () => {
    const box = () => screen.getByLabelText("I confirm that I own a legal copy of the game.") as HTMLInputElement;
    const progress = { file_name: "data/a.pak", bytes_downloaded: 50, total_bytes: 200, current_file: 1, total_files: 2 };

    it.each([
      ["after the game data was reset", "Confirm Ownership", {}, false],
      ["after a failed first download", "Confirm Ownership", { start_download_for_specific_server: inTurn(rejectWith("Failed to fetch manifest")) }, false],
      ["while its download still runs", "Downloading", { start_download_for_specific_server: never }, false],
      ["unless an install is recorded", "Finished", {}, true],
    ])("%s, it shows %s", async (_, shown, script, installRecorded) => {
      const { rerender, onClose } = renderWizard(script, { installRecorded });
      await startDownload();
      act(() => bridge.emit("download-progress", progress));
      act(() => bridge.emit("verify-progress", { file_name: "data/a.pak", current_file: 1, total_files: 2 }));
      await settle();
      rerender(<SetupModal isOpen={false} onClose={onClose} installRecorded={installRecorded} />);
      rerender(<SetupModal isOpen onClose={onClose} installRecorded={installRecorded} />);

      expect(title()).toBe(shown);
      if (shown !== "Confirm Ownership") return;
      // Nothing of the earlier run is left: box, folder, progress.
      expect(box().checked).toBe(false);
      expect(footer()).toEqual(["Next (disabled)", "Wine Config"]);
      fireEvent.click(box());
      fireEvent.click(button("Next"));
      expect((screen.getByLabelText("Select Installation Path") as HTMLInputElement).value).toBe("");
      answers.start_download_for_specific_server = never;
      answers.verify_files_for_specific_server = never;
      fireEvent.click(button("Browse..."));
      await settle();
      fireEvent.click(button("Next"));
      expect(screen.queryByText("File 1 of 2")).toBeNull();
    });

    it("keeps the box and the folder chosen before any download", async () => {
      const { rerender, onClose } = renderWizard({}, { installRecorded: false });
      fireEvent.click(box());
      fireEvent.click(button("Next"));
      fireEvent.click(button("Browse..."));
      await settle();
      rerender(<SetupModal isOpen={false} onClose={onClose} installRecorded={false} />);
      rerender(<SetupModal isOpen onClose={onClose} installRecorded={false} />);
      expect(title()).toBe("Select Installation Path");
      expect((screen.getByLabelText("Select Installation Path") as HTMLInputElement).value).toBe(PATH);
    });
  });

  it("shows 0% rather than a broken number when a total is 0", async () => {
    renderWizard({ start_download_for_specific_server: deferred().answer });
    await startDownload();
    act(() =>
      bridge.emit("download-progress", { file_name: "a", bytes_downloaded: 0, total_bytes: 0, current_file: 1, total_files: 1 }),
    );
    expect(screen.getByText("0%")).toBeTruthy();
    expect(screen.queryByText(/NaN/)).toBeNull();
  });

  describe("on the finished step", () => {
    async function finish(script: Record<string, unknown>) {
      renderWizard({ update_server_config: null, launch_exe: null, ...script });
      await startDownload();
      await settle();
      expect(title()).toBe("Finished");
    }
    const launchCalls = () =>
      gameCalls(bridge).filter(([cmd]) => ["update_server_config", "launch_exe", "run_winecfg"].includes(cmd as string));

    it("Play writes the login configuration for the recorded server, then starts the game", async () => {
      await finish({});
      fireEvent.click(button("Play"));
      await settle();
      expect(launchCalls()).toEqual([
        ["update_server_config", { installPath: PATH, serverType: "test" }],
        ["launch_exe", { installPath: PATH, exeName: "Pelrune.exe" }],
      ]);
    });

    it.each([
      ["Play, when writing the configuration fails", "Play", { update_server_config: inTurn(rejectWith("Invalid server type: x")) },
        "Failed to launch Pelrune.exe", [["update_server_config", { installPath: PATH, serverType: "test" }]]],
      ["Settings", "Settings", { launch_exe: inTurn(rejectWith("Executable not found")) },
        "Failed to launch Pelrune_Setup.exe", [["launch_exe", { installPath: PATH, exeName: "Pelrune_Setup.exe" }]]],
      ["Wine Config", "Wine Config", { run_winecfg: inTurn(rejectWith("Wine configuration is not available on Windows")) },
        "Failed to launch Wine configuration", [["run_winecfg", { installPath: PATH }]]],
    ])("%s reports a failure", async (_, name, script, text, calls) => {
      await finish(script);
      fireEvent.click(button(name));
      await settle();
      expect(launchCalls()).toEqual(calls);
      expect(toastTuples().at(-1)).toEqual(["Error", text, "destructive"]);
    });
  });

  it("offers no Wine Config on Windows", async () => {
    renderWizard({}, { platform: "windows" });
    expect(footer()).toEqual(["Next (disabled)"]);
    await startDownload();
    await settle();
    expect(footer()).toEqual(["Play", "Settings"]);
  });

  it("keeps going while closed and shows where it stands when reopened", async () => {
    const download = deferred();
    const { rerender, onClose } = renderWizard({ start_download_for_specific_server: download.answer });
    await startDownload();
    fireEvent.click(screen.getByText("Downloading").closest(".fixed")!);
    expect(onClose).toHaveBeenCalledTimes(1);

    rerender(<SetupModal isOpen={false} onClose={onClose} installRecorded />);
    act(() => bridge.emit("download-error", "Failed to download data/a.pak"));
    expect(toastTuples().at(-1)).toEqual(["Download Error", "Failed to download data/a.pak", "destructive", 10_000]);
    download.resolve(null);
    await settle();

    rerender(<SetupModal isOpen onClose={onClose} installRecorded />);
    expect(title()).toBe("Finished");
  });
});
