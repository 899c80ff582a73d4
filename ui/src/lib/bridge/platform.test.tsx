import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "@/test/fakeBridge";
import { getPlatform, usePlatform } from ".";

let bridge: ReturnType<typeof installFakeBridge> | undefined;
afterEach(() => bridge?.remove());

describe("usePlatform", () => {
  it.each([
    ["windows", { isWindows: true, isLoading: false, platformName: "windows" }],
    ["linux", { isWindows: false, isLoading: false, platformName: "linux" }],
  ])("reports %s", async (platform, expected) => {
    bridge = installFakeBridge(window, { platform });
    const { result } = renderHook(() => usePlatform());
    await waitFor(() => expect(result.current).toEqual(expected));
  });

  it("behaves as on Windows and logs when the platform object is missing", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const { result } = renderHook(() => usePlatform());
    await waitFor(() => expect(result.current).toEqual({ isWindows: true, isLoading: false, platformName: "" }));
    expect(log).toHaveBeenCalledWith("Failed to detect platform:", expect.any(TypeError));
  });
});

describe("getPlatform", () => {
  it("reads the platform anew on every call", () => {
    bridge = installFakeBridge(window, { platform: "windows" });
    expect(getPlatform()).toBe("windows");
    window.__LAUNCHER_OS__ = { platform: "linux" };
    expect(getPlatform()).toBe("linux");
  });
});
