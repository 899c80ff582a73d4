import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Toaster } from "@/components/ui/toaster";
import { inTurn, rejectWith } from "@/test/answers";
import { installFakeBridge } from "@/test/fakeBridge";
import { clearToastLog, shownToasts } from "@/test/toastLog";
import { checkLauncherUpdate, defaultLauncherBaseUrl } from "./checkLauncherUpdate";
import { createUpdateNotice, type UpdateNotice } from "./updateNotice";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

const BASE = "http://127.0.0.1:9000/launcher/";
const manifest = (...paths: unknown[]) => JSON.stringify({ baseUrl: BASE, files: paths.map((path) => ({ path })) });
const PUBLISHED = manifest("PelruneLauncher_0.1.111_x64-setup.exe", "pelrune-launcher-0.1.111.AppImage", "notes.txt");

let bridge: ReturnType<typeof installFakeBridge>;
let notice: UpdateNotice;

beforeEach(() => {
  clearToastLog();
  for (const channel of ["log", "warn"] as const) vi.spyOn(console, channel).mockImplementation(() => {});
});
afterEach(() => {
  bridge.remove();
  notice.dispose();
});

async function runCheck(answers: Record<string, unknown>, platform = "Win32") {
  vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
  bridge = installFakeBridge(window, {
    answers: { ensure_server_config: null, fetch_launcher_manifest: PUBLISHED, "plugin:app|version": "0.1.110", ...answers },
  });
  render(<Toaster />);
  notice = createUpdateNotice();
  await act(() => checkLauncherUpdate(notice));
}

const commands = () => bridge.calls.map((call) => call.cmd);
/** The version the update toast offers, or null when none was shown. */
function offered() {
  if (shownToasts.length === 0) return null;
  expect(shownToasts).toHaveLength(1);
  return document.querySelector("strong")?.textContent;
}

describe("checkLauncherUpdate", () => {
  it("offers a newer build for this platform with its version in bold and a download button", async () => {
    await runCheck({});
    expect(screen.getByText("New Launcher Version Available")).toBeTruthy();
    expect(offered()).toBe("0.1.111");
    expect(screen.getByText(/is available\./).textContent).toBe("Version 0.1.111 is available. Download here");
    expect(commands()).toEqual(["ensure_server_config", "fetch_launcher_manifest", "plugin:app|version"]);
  });

  it.each([
    ["Windows", "Win32", PUBLISHED, "0.1.111"],
    ["Linux under WebKitGTK", "Linux x86_64", manifest("a_0.1.112_.exe", "pelrune-launcher-0.1.111.AppImage"), "0.1.111"],
    ["a Mac", "MacIntel", PUBLISHED, null],
    ["the running version", "Win32", manifest("setup_0.1.110_x64.exe"), null],
    ["numeric order", "Win32", manifest("a_0.1.99_.exe", "b_0.1.111_.exe"), "0.1.111"],
    ["an empty list", "Win32", manifest(), null],
    ["a path that is no text", "Win32", manifest(null, "setup_0.2.0_.exe"), null],
    ["an error page", "Win32", "<html>502 Bad Gateway</html>", null],
    ["JSON without files", "Win32", "[]", null],
  ])("on %s", async (_, platform, published, expected) => {
    await runCheck({ fetch_launcher_manifest: published }, platform);
    expect(offered()).toBe(expected);
  });

  it.each([
    ["the server configuration cannot be made", { ensure_server_config: inTurn(rejectWith("Failed to get project directories for config initialization")) },
      ["ensure_server_config"]],
    ["the manifest cannot be fetched", { fetch_launcher_manifest: inTurn(rejectWith("Failed to fetch manifest: refused")) },
      ["ensure_server_config", "fetch_launcher_manifest"]],
    ["the version cannot be read", { "plugin:app|version": inTurn(rejectWith("Command plugin:app|version not allowed by ACL")) },
      ["ensure_server_config", "fetch_launcher_manifest", "plugin:app|version"]],
  ])("ends silently when %s", async (_, answers, called) => {
    await runCheck(answers);
    expect(commands()).toEqual(called);
    expect(offered()).toBeNull();
  });
});

describe("the download button", () => {
  const openWindow = () => vi.spyOn(window, "open").mockReturnValue(null);

  it.each([
    ["the manifest's base URL", BASE, `${BASE}PelruneLauncher_0.1.111_x64-setup.exe`],
    ["a base URL without a slash", "http://h:1/l", "http://h:1/lPelruneLauncher_0.1.111_x64-setup.exe"],
    ["no base URL", "", `${defaultLauncherBaseUrl}PelruneLauncher_0.1.111_x64-setup.exe`],
  ])("asks the back end to open the joined URL with %s", async (_, baseUrl, url) => {
    const open = openWindow();
    await runCheck({
      fetch_launcher_manifest: JSON.stringify({ baseUrl, files: [{ path: "PelruneLauncher_0.1.111_x64-setup.exe" }] }),
      open_url_in_browser: null,
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Download here" })));
    expect(bridge.calls.at(-1)).toMatchObject({ cmd: "open_url_in_browser", args: { url } });
    expect(open).not.toHaveBeenCalled();
    // The toast stays.
    expect(screen.getByText("New Launcher Version Available")).toBeTruthy();
  });

  it("falls back to a new browsing context when the back end cannot open it", async () => {
    const open = openWindow();
    await runCheck({ open_url_in_browser: inTurn(rejectWith("Failed to open URL: xdg-open missing")) });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Download here" })));
    expect(open).toHaveBeenCalledWith(`${BASE}PelruneLauncher_0.1.111_x64-setup.exe`, "_blank", "noopener,noreferrer");
  });

  it.each([
    ["a file URL", "file:///usr/share/applications/"],
    ["a script URL", "javascript:alert(1)//"],
  ])("refuses %s", async (_, baseUrl) => {
    const open = openWindow();
    await runCheck({
      fetch_launcher_manifest: JSON.stringify({ baseUrl, files: [{ path: "evil_0.2.0_.exe" }] }),
      open_url_in_browser: null,
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Download here" })));
    expect(commands()).not.toContain("open_url_in_browser");
    expect(open).not.toHaveBeenCalled();
  });
});

it("has a default base URL from the build", () => {
  expect(defaultLauncherBaseUrl).toMatch(/^http:\/\/.+\/launcher\/$/);
});
