import { afterEach, beforeEach, vi } from "vitest";
import { installFakeBridge } from "./fakeBridge";
import { clearToastLog } from "./toastLog";

type FakeBridge = ReturnType<typeof installFakeBridge>;

/**
 * Runs every test of the file under fake timers, with an empty toast log and a silent console.
 * The returned function installs the fake bridge in the window; it is removed when the test ends.
 */
export function fakeEachTest(): (setup: Parameters<typeof installFakeBridge>[1]) => FakeBridge {
  let installed: FakeBridge | undefined;
  beforeEach(() => {
    vi.useFakeTimers();
    clearToastLog();
    for (const channel of ["log", "error"] as const) vi.spyOn(console, channel).mockImplementation(() => {});
  });
  afterEach(() => {
    installed?.remove();
    installed = undefined;
    vi.useRealTimers();
  });
  return (setup) => (installed = installFakeBridge(window, setup));
}
