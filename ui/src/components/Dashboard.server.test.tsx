import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { never } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { gameCalls } from "@/test/run";
import { toastTuples } from "@/test/toastLog";
import type { DownloadState } from "@/lib/game/commands";
import Dashboard from "./Dashboard";

// The page as a whole names one server: the status card, the settings select and the server that
// Setup and Play use, through a reset and a new Setup.

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));
vi.mock("@/lib/launcherUpdate/checkLauncherUpdate", () => ({ checkLauncherUpdate: vi.fn(async () => {}) }));

const PATH = "/games/pelrune";

let bridge: ReturnType<typeof installFakeBridge>;
let stored: DownloadState | null;

const installBridge = fakeEachTest();

/** A back end that keeps the install state as the real one does for these commands. */
function renderPage(initial: DownloadState | null) {
  stored = initial;
  bridge = installBridge({
    platform: "linux",
    answers: {
      "plugin:app|version": never,
      get_download_state: () => stored,
      debug_read_state: () => JSON.stringify(stored),
      fetch_server_status: JSON.stringify({ status: "online", connected: 10, uptime: 60 }),
      verify_files_for_specific_server: [],
      cancel_verification: null,
      select_install_directory: PATH,
      start_download_for_specific_server: ({ installPath, serverType }: { installPath: string; serverType: string }) => {
        stored = { install_path: installPath, server_type: serverType, complete: true };
        return null;
      },
      update_server_config: ({ installPath, serverType }: { installPath: string; serverType: string }) => {
        stored = { ...stored, install_path: installPath, server_type: serverType };
        return null;
      },
      reset_game_data: () => {
        stored = null;
        return null;
      },
    },
  });
  render(<Dashboard />);
}

/** Every wait of the page's flows, short of the status card's 30-second tick mattering. */
const runOut = () => act(() => vi.advanceTimersByTimeAsync(20_000));
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const openSettings = () => fireEvent.click(within(screen.getByRole("banner")).getByRole("button", { name: "Settings" }));
const cardTitle = () => screen.getByText(/ Server: (Online|Offline)$/).textContent;
const mainButton = () =>
  within(screen.getByRole("heading", { level: 2, name: "Quellmar Vostrand 2" }).parentElement!).getAllByRole("button")[0]
    .textContent;

/** The server the settings select shows when the dialog is opened; it is closed again. */
async function selectedServer() {
  openSettings();
  await runOut();
  const select = screen.getByRole("combobox") as HTMLSelectElement;
  const shown = select.selectedOptions[0]?.text;
  fireEvent.click(button("Cancel"));
  return shown;
}

async function chooseServer(value: string) {
  openSettings();
  await runOut();
  fireEvent.change(screen.getByRole("combobox"), { target: { value } });
  await runOut();
  fireEvent.click(button("Cancel"));
}

async function runSetup() {
  fireEvent.click(button("Setup"));
  fireEvent.click(screen.getByLabelText("I confirm that I own a legal copy of the game."));
  fireEvent.click(button("Next"));
  fireEvent.click(button("Browse..."));
  await runOut();
  fireEvent.click(button("Next"));
  await runOut();
  expect(screen.getByText("Setup Complete!")).toBeTruthy();
  fireEvent.click(screen.getByText("Setup Complete!").closest(".fixed")!);
  await runOut();
}

const serverTypesUsed = (cmd: string) =>
  gameCalls(bridge)
    .filter(([name]) => name === cmd)
    .map(([, args]) => (args as { serverType: string }).serverType);

describe("the server the page names", () => {
  it("is the one Setup installs from after a reset, and a switch away from it works", async () => {
    renderPage({ install_path: PATH, server_type: "development", complete: true });
    await runOut();
    expect([mainButton(), cardTitle(), await selectedServer()]).toEqual(["Play", "Development Server: Online", "Development Server"]);

    openSettings();
    fireEvent.click(button("Reset All Game Data"));
    await runOut();
    expect([mainButton(), cardTitle(), await selectedServer()]).toEqual(["Setup", "Live Server: Online", "Live Server"]);

    await runSetup();
    expect(serverTypesUsed("start_download_for_specific_server")).toEqual(["live"]);
    expect([mainButton(), cardTitle(), await selectedServer()]).toEqual(["Play", "Live Server: Online", "Live Server"]);

    await chooseServer("development");
    expect(serverTypesUsed("update_server_config")).toEqual(["development"]);
    expect([cardTitle(), await selectedServer()]).toEqual(["Development Server: Online", "Development Server"]);
  });

  it("after Setup is the one it installed from, whatever was chosen without an install", async () => {
    renderPage(null);
    await runOut();
    // Without an install the switch is refused, yet the select shows the choice.
    await chooseServer("test");
    expect(toastTuples().at(-1)).toEqual(["Error", "No installation path found. Please set up the game first.", "destructive"]);

    await runSetup();
    expect(serverTypesUsed("start_download_for_specific_server")).toEqual(["live"]);
    expect([cardTitle(), await selectedServer()]).toEqual(["Live Server: Online", "Live Server"]);
  });

  it("after Setup is the one it installed from when the stored server changed behind the page", async () => {
    renderPage(null);
    await runOut();
    expect(cardTitle()).toBe("Live Server: Online");
    // Another tool records a server, but no install: the launcher still offers Setup.
    stored = { server_type: "test" };

    await runSetup();
    expect(serverTypesUsed("start_download_for_specific_server")).toEqual(["test"]);
    expect([cardTitle(), await selectedServer()]).toEqual(["Test Server: Online", "Test Server"]);
  });
});
