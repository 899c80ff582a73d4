import { nativeBridge, type InvokeArgs, type InvokeOptions } from "./globals";

/**
 * Calls a back-end command. Resolves with its JSON result and rejects with exactly what
 * the back end rejected with (usually the command's error text). Async so that a missing
 * bridge rejects instead of throwing at the call site.
 */
export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  return (await nativeBridge().invoke(cmd, args, options)) as T;
}

/** Registers a callback with the bridge and returns the id under which the native side calls it. */
export function transformCallback<T>(callback: (response: T) => void, once = false): number {
  return nativeBridge().transformCallback(callback as (response: never) => void, once);
}
