import { useEffect, useLayoutEffect, useRef } from "react";
import { listen, unlistenWhenReady } from "@/lib/bridge";

// The four events the download and verification commands send to the window.

export interface DownloadProgress {
  file_name: string;
  bytes_downloaded: number;
  total_bytes: number;
  current_file: number;
  total_files: number;
}

export interface VerifyProgress {
  file_name: string;
  current_file: number;
  total_files: number;
}

export interface GameEventPayloads {
  "download-progress": DownloadProgress;
  "verify-progress": VerifyProgress;
  "download-complete": null;
  "download-error": string;
}

export type GameEventHandlers = { [Name in keyof GameEventPayloads]?: (payload: GameEventPayloads[Name]) => void };

/**
 * Subscribes once, on mount, to the events named in `handlers` and ends the subscriptions on
 * unmount. Each event runs the handler of the latest render, so handlers may read current state.
 */
export function useGameEvents(handlers: GameEventHandlers): void {
  const latest = useRef(handlers);
  useLayoutEffect(() => {
    latest.current = handlers;
  });

  useEffect(() => {
    const names = Object.keys(latest.current) as (keyof GameEventPayloads)[];
    const endings = names.map((name) => {
      const subscription = listen<never>(name, (event) => {
        const handler = latest.current[name] as ((payload: unknown) => void) | undefined;
        handler?.(event.payload);
      });
      subscription.catch((error: unknown) => console.error(`Failed to listen to ${name}:`, error));
      return unlistenWhenReady(subscription);
    });
    return () => {
      // An unlisten that fails (the window is going away) leaves nothing to clean up.
      for (const end of endings) end().catch(() => undefined);
    };
  }, []);
}
