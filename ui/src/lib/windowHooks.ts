import { useEffect, useLayoutEffect, useRef } from "react";

// Functions that components publish on the window so others can reach them without props.
// Each exists only while its owner is mounted, so callers check first: window.refreshLauncherState?.()
type WindowHook = () => unknown;

declare global {
  interface Window {
    /** Dashboard: re-reads the install state and verifies again. */
    refreshLauncherState?: WindowHook;
    /** Dashboard: starts the game's own settings program. */
    launchSettings?: WindowHook;
    /** ServerStatus: re-reads the server type and the status. */
    refreshServerStatus?: WindowHook;
  }
}

export type WindowHookName = "refreshLauncherState" | "launchSettings" | "refreshServerStatus";

/** Publishes `hook` under `name` while the calling component is mounted; always runs the latest `hook`. */
export function useWindowHook(name: WindowHookName, hook: WindowHook): void {
  const latest = useRef(hook);
  useLayoutEffect(() => {
    latest.current = hook;
  });

  useEffect(() => {
    const published: WindowHook = () => latest.current();
    window[name] = published;
    return () => {
      // A newer owner may have replaced it; only remove our own.
      if (window[name] === published) delete window[name];
    };
  }, [name]);
}

/**
 * Calls the hook `name` without waiting for it, when its owner is mounted; a failure is only logged,
 * after `logPrefix` (the caller's name, as "SettingsModal: ").
 */
export function callWindowHook(name: WindowHookName, logPrefix: string): void {
  Promise.resolve(window[name]?.()).catch((error: unknown) => console.error(`${logPrefix}${name} failed:`, error));
}
