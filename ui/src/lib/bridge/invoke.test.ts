import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge } from "@/test/fakeBridge";
import { getVersion, invoke, listen, transformCallback } from ".";

let bridge: ReturnType<typeof installFakeBridge> | undefined;
afterEach(() => bridge?.remove());

describe("invoke", () => {
  it("sends an empty argument object when given none", async () => {
    bridge = installFakeBridge(window, { answers: { get_download_state: null } });
    await invoke("get_download_state");
    expect(bridge.calls).toEqual([{ cmd: "get_download_state", args: {}, options: undefined }]);
  });

  it("passes results through unchanged", async () => {
    const state = { install_path: "/games/pelrune", completed_files: [], complete: true };
    bridge = installFakeBridge(window, { answers: { get_download_state: state } });
    await expect(invoke("get_download_state")).resolves.toBe(state);
  });

  it.each([
    ["an error text", "Failed to read state file: No such file or directory (os error 2)"],
    ["an object", { code: 7 }],
  ])("passes a rejection with %s through unchanged", async (_, reason) => {
    bridge = installFakeBridge(window, {
      answers: {
        debug_read_state: () => {
          throw reason;
        },
      },
    });
    await expect(invoke("debug_read_state")).rejects.toBe(reason);
  });

  it("rejects unknown commands with the window's text", async () => {
    bridge = installFakeBridge(window, {});
    await expect(invoke("x")).rejects.toBe("Command x not found");
  });
});

describe("without the launcher bridge", () => {
  it("invoke, listen and getVersion reject with a TypeError", async () => {
    await expect(invoke("get_download_state")).rejects.toBeInstanceOf(TypeError);
    await expect(listen("download-progress", () => {})).rejects.toBeInstanceOf(TypeError);
    await expect(getVersion()).rejects.toBeInstanceOf(TypeError);
  });

  it("transformCallback throws a TypeError", () => {
    expect(() => transformCallback(() => {})).toThrow(TypeError);
  });

  it("an unlisten function rejects once the bridge is gone", async () => {
    bridge = installFakeBridge(window, {});
    const unlisten = await listen("download-error", () => {});
    bridge.remove();
    await expect(unlisten()).rejects.toBeInstanceOf(TypeError);
  });
});

describe("getVersion", () => {
  it("asks the window for the application version", async () => {
    bridge = installFakeBridge(window, { answers: { "plugin:app|version": "0.1.110" } });
    await expect(getVersion()).resolves.toBe("0.1.110");
    expect(bridge.calls).toEqual([{ cmd: "plugin:app|version", args: {}, options: undefined }]);
  });
});
