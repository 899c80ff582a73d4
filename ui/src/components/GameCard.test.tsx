import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { inTurn, rejectWith } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { gameCalls, settle } from "@/test/run";
import { toastTuples } from "@/test/toastLog";
import { GameCard, type GameCardProps } from "./GameCard";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

let bridge: ReturnType<typeof installFakeBridge>;

const installBridge = fakeEachTest();

afterEach(() => {
  delete window.launchSettings;
});

function renderCard(props: Partial<GameCardProps>, { platform, answers = {} }: { platform?: string; answers?: Record<string, unknown> } = {}) {
  bridge = installBridge({ platform, answers });
  const handlers = { onSetup: vi.fn(), onPlay: vi.fn(async () => {}) };
  render(
    <GameCard
      title="Quellmar Vostrand 2"
      description="A server."
      imageUrl="Razazuzidar2.avo"
      isInstalled={false}
      playDisabled
      {...handlers}
      {...props}
    />,
  );
  return handlers;
}

const buttons = () =>
  screen.getAllByRole("button").map((b) => b.textContent + ((b as HTMLButtonElement).disabled ? " (disabled)" : ""));

describe("GameCard buttons", () => {
  const rows: { installed: boolean; label?: string; disabled: boolean; platform?: string; shown: string[] }[] = [
    { installed: false, disabled: true, platform: "linux", shown: ["Setup", "More Info"] },
    { installed: false, label: "Setup", disabled: true, platform: "linux", shown: ["Setup", "More Info"] },
    { installed: false, label: "Verify files", disabled: true, platform: "windows", shown: ["Verify files", "More Info"] },
    { installed: false, label: "Downloading...", disabled: true, platform: "linux", shown: ["Downloading...", "More Info"] },
    { installed: false, label: "Verifying...", disabled: true, platform: "linux", shown: ["Verifying... (disabled)", "More Info"] },
    { installed: true, disabled: false, platform: "linux", shown: ["Play", "Settings", "Wine Config", "More Info"] },
    { installed: true, label: "Play", disabled: true, platform: "linux", shown: ["Play (disabled)", "Settings", "Wine Config", "More Info"] },
    { installed: true, label: "Play", disabled: false, platform: "windows", shown: ["Play", "Settings", "More Info"] },
    // A platform that cannot be read counts as Windows.
    { installed: true, label: "Play", disabled: false, platform: undefined, shown: ["Play", "Settings", "More Info"] },
  ];

  it.each(rows)("installed $installed, label $label, disabled $disabled on $platform", ({ installed, label, disabled, platform, shown }) => {
    const { onSetup } = renderCard({ isInstalled: installed, buttonLabel: label, playDisabled: disabled }, { platform });
    expect(buttons()).toEqual(shown);
    if (!installed && label !== "Verifying...") {
      fireEvent.click(screen.getAllByRole("button")[0]);
      expect(onSetup).toHaveBeenCalledTimes(1);
    }
  });

  it("Settings calls the launchSettings hook when it exists", () => {
    renderCard({ isInstalled: true, playDisabled: false }, { platform: "linux" });
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    const launchSettings = vi.fn(async () => {});
    window.launchSettings = launchSettings;
    fireEvent.click(screen.getByRole("button", { name: "Settings" }));
    expect(launchSettings).toHaveBeenCalledTimes(1);
  });

  it("a failing Play becomes the Launch Failed toast", async () => {
    const { onPlay } = renderCard({ isInstalled: true, playDisabled: false }, { platform: "linux" });
    onPlay.mockRejectedValueOnce("Executable not found at: /games/pelrune/Pelrune.exe");
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    await settle();
    expect(toastTuples()).toEqual([
      ["Launch Failed", "Executable not found at: /games/pelrune/Pelrune.exe (Context: Game launch)", "destructive"],
    ]);
  });
});

describe("GameCard progress row", () => {
  it.each([
    ["0 with a label", 0, "Verifying: a (0/2)", "0%"],
    ["a number with a label", 42, "Downloading: a (1/1)", "42%"],
    ["a number without a label", 42, undefined, undefined],
    ["a number with an empty label", 42, "", undefined],
    ["a label without a number", undefined, "Verifying: a (1/0)", undefined],
  ])("%s", (_, progress, progressLabel, percent) => {
    renderCard({ progress, progressLabel }, { platform: "linux" });
    if (percent === undefined) {
      expect(screen.queryByText(/%$/)).toBeNull();
      return;
    }
    expect(screen.getByText(progressLabel!)).toBeTruthy();
    const row = screen.getByText(percent).parentElement!.parentElement!;
    expect((row.querySelector(".bg-purple-500") as HTMLElement).style.width).toBe(percent);
  });
});

describe("Wine Config", () => {
  const INSTALL = { install_path: "/games/pelrune", complete: true };
  it.each([
    ["without an install", { get_download_state: null }, ["Error", "No installation path found. Please set up the game first.", "destructive"], false],
    ["when it starts", { get_download_state: INSTALL, run_winecfg: null }, ["Success", "Wine configuration launched"], true],
    ["when it fails", { get_download_state: INSTALL, run_winecfg: inTurn(rejectWith("Wine configuration is not available on Windows")) },
      ["Error", "Wine configuration is not available on Windows (Context: Wine configuration)", "destructive"], true],
  ])("%s", async (_, answers, toast, called) => {
    renderCard({ isInstalled: true, playDisabled: false }, { platform: "linux", answers });
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Wine Config" }));
    await settle();
    expect(toastTuples()).toEqual([toast]);
    expect(gameCalls(bridge).some(([cmd]) => cmd === "run_winecfg")).toBe(called);
  });
});
