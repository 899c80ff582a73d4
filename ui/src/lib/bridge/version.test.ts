import { describe, expect, it, vi } from "vitest";
import { createVersionReader } from "./version";

describe("createVersionReader", () => {
  it("loads the version module once, also for calls made while it loads", async () => {
    const load = vi.fn(async () => ({ getVersion: async () => "0.1.110" }));
    const readVersion = createVersionReader(load);

    const answers = await Promise.all([readVersion(), readVersion()]);
    await readVersion();

    expect(answers).toEqual(["0.1.110", "0.1.110"]);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("rejects the caller when the module cannot be loaded", async () => {
    const failure = new TypeError("Failed to fetch dynamically imported module");
    const readVersion = createVersionReader(() => Promise.reject(failure));
    await expect(readVersion()).rejects.toBe(failure);
  });
});
