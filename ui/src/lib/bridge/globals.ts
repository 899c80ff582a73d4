// The two objects the launcher window places in the page before any script runs.
// Nothing outside this folder touches them.

export type InvokeArgs = Record<string, unknown>;
export type InvokeOptions = Record<string, unknown>;

export interface NativeBridge {
  invoke(cmd: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (response: never) => void, once: boolean): number;
}

export interface NativeOsInfo {
  platform: string;
}

declare global {
  interface Window {
    __LAUNCHER_IPC__?: NativeBridge;
    __LAUNCHER_OS__?: NativeOsInfo;
  }
}

export function nativeBridge(): NativeBridge {
  const bridge = window.__LAUNCHER_IPC__;
  if (!bridge) throw new TypeError("The launcher bridge is missing: the page is not running in the launcher window");
  return bridge;
}

export function nativeOsInfo(): NativeOsInfo {
  const info = window.__LAUNCHER_OS__;
  if (!info) throw new TypeError("The platform information is missing: the page is not running in the launcher window");
  return info;
}
