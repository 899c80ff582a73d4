import { act } from "@testing-library/react";
import { vi } from "vitest";
import type { installFakeBridge } from "./fakeBridge";

/** Under fake timers: runs every timer and every answer until nothing is left to do. */
export async function settle() {
  await act(() => vi.runAllTimersAsync());
}

/** The back end's own commands called so far, as [command, arguments]. */
export function gameCalls(bridge: ReturnType<typeof installFakeBridge>) {
  return bridge.calls.filter(({ cmd }) => !cmd.startsWith("plugin:")).map(({ cmd, args }) => [cmd, args]);
}
