import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "@/test/fakeBridge";
import { listen, unlistenWhenReady, type BridgeEvent } from ".";

let bridge: ReturnType<typeof installFakeBridge> | undefined;
afterEach(() => bridge?.remove());

function listenCall() {
  return bridge!.calls.find((call) => call.cmd === "plugin:event|listen");
}

describe("listen", () => {
  it.each([
    ["no target", undefined, { kind: "Any" }],
    ["a null target", null, { kind: "Any" }],
    ["a text target", "main", { kind: "AnyLabel", label: "main" }],
    ["an object target", { kind: "WebviewWindow", label: "main" }, { kind: "WebviewWindow", label: "main" }],
  ])("sends %s as the right target", async (_, target, expected) => {
    bridge = installFakeBridge(window, {});
    await listen("download-progress", () => {}, target === undefined ? undefined : { target });
    expect(listenCall()?.args).toEqual({ event: "download-progress", target: expected, handler: expect.any(Number) });
  });

  it("hands the handler the whole event, every time it is sent", async () => {
    bridge = installFakeBridge(window, {});
    const received: BridgeEvent<unknown>[] = [];
    await listen("download-complete", (event) => received.push(event));

    bridge.emit("download-complete", null);
    bridge.emit("download-complete", null);
    bridge.emit("download-error", "ignored: another event");

    expect(received).toEqual([
      { event: "download-complete", payload: null, id: 1 },
      { event: "download-complete", payload: null, id: 1 },
    ]);
  });

  it("unlistens with the event name and the id the window answered", async () => {
    bridge = installFakeBridge(window, { answers: { "plugin:event|listen": 42, "plugin:event|unlisten": null } });
    const unlisten = await listen("verify-progress", () => {});
    await unlisten();
    expect(bridge.calls.at(-1)).toEqual({
      cmd: "plugin:event|unlisten",
      args: { event: "verify-progress", eventId: 42 },
      options: undefined,
    });
  });

  it("stops delivering after unlisten", async () => {
    bridge = installFakeBridge(window, {});
    const handler = vi.fn();
    const unlisten = await listen("download-error", handler);
    await unlisten();
    bridge.emit("download-error", "Failed to download a.pak");
    expect(handler).not.toHaveBeenCalled();
    expect(bridge.listenerCount()).toBe(0);
  });

  it("rejects when the window refuses the subscription", async () => {
    bridge = installFakeBridge(window, {
      answers: {
        "plugin:event|listen": () => {
          throw "Command plugin:event|listen not allowed by ACL";
        },
      },
    });
    await expect(listen("download-error", () => {})).rejects.toBe("Command plugin:event|listen not allowed by ACL");
  });
});

describe("unlistenWhenReady", () => {
  it("ends a subscription whose answer arrives after the clean-up ran", async () => {
    let answerListen: () => void = () => {};
    bridge = installFakeBridge(window, {
      answers: {
        "plugin:event|listen": (args: unknown, builtIn: (args: unknown) => unknown) =>
          new Promise((resolve) => (answerListen = () => resolve(builtIn(args)))),
      },
    });
    const cleanup = unlistenWhenReady(listen("download-progress", () => {}));

    const ended = cleanup();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["plugin:event|listen"]);

    answerListen();
    await ended;
    expect(bridge.calls.at(-1)?.args).toEqual({ event: "download-progress", eventId: 1 });
    expect(bridge.listenerCount()).toBe(0);
  });

  it("has nothing to end when the subscription was refused", async () => {
    bridge = installFakeBridge(window, {
      answers: {
        "plugin:event|listen": () => {
          throw "refused";
        },
      },
    });
    await expect(unlistenWhenReady(listen("download-progress", () => {}))()).resolves.toBeUndefined();
    expect(bridge.calls.map((call) => call.cmd)).toEqual(["plugin:event|listen"]);
  });
});
