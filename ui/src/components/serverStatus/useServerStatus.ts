import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "@/lib/bridge";
import { DEFAULT_SERVER_TYPE, getDownloadState } from "@/lib/game/commands";
import { useWindowHook } from "@/lib/windowHooks";
import { wait } from "@/lib/game/wait";

const REFRESH_INTERVAL_MS = 30_000;
const SERVER_TYPE_ATTEMPTS = 3;
const SERVER_TYPE_RETRY_MS = 100;
// Lets the install state written by a server switch settle before the card reads it.
const HOOK_DELAY_MS = 100;

/**
 * The chosen server's status document, kept from the last good answer, and the server type it is
 * for. Refreshed on mount, every 30 seconds, on `refresh` and through the window hook
 * `refreshServerStatus`, which re-reads the chosen server type first. A change of server type
 * drops the document until the new type answers: the old server's figures are not the new one's.
 */
export function useServerStatus() {
  const [status, setStatus] = useState<unknown>(undefined);
  const [requestsInFlight, setRequestsInFlight] = useState(0);
  const [serverType, setServerType] = useState(DEFAULT_SERVER_TYPE);
  // The selection as of now, for ticks and for answers that arrive after a switch.
  const selected = useRef(DEFAULT_SERVER_TYPE);

  const loadServerStatus = useCallback(async (type: string = selected.current) => {
    setRequestsInFlight((count) => count + 1);
    try {
      const parsed: unknown = JSON.parse(await invoke<string>("fetch_server_status", { serverType: type }));
      // Requests overlap; an answer for a server that is no longer chosen would show the wrong figures.
      if (type === selected.current) setStatus(parsed);
    } catch (error) {
      console.error("Failed to fetch server status:", error);
    } finally {
      setRequestsInFlight((count) => count - 1);
    }
  }, []);

  const loadServerType = useCallback(async (): Promise<string> => {
    const choose = (type: string) => {
      if (type !== selected.current) setStatus(undefined);
      selected.current = type;
      setServerType(type);
      return type;
    };
    for (let attempt = 1; attempt <= SERVER_TYPE_ATTEMPTS; attempt++) {
      try {
        const state = await getDownloadState();
        console.log("ServerStatus: Loaded state:", state);
        const type: unknown = state?.server_type;
        if (typeof type === "string" && type.trim() !== "") {
          console.log("ServerStatus: Using server type:", type);
          return choose(type);
        }
      } catch (error) {
        console.error("Failed to load server selection:", error);
      }
      if (attempt < SERVER_TYPE_ATTEMPTS) await wait(SERVER_TYPE_RETRY_MS);
    }
    console.log("ServerStatus: No server type recorded, falling back to live");
    return choose(DEFAULT_SERVER_TYPE);
  }, []);

  useEffect(() => {
    void loadServerStatus(serverType);
  }, [serverType, loadServerStatus]);

  useEffect(() => {
    void loadServerType().then(loadServerStatus);
    const timer = setInterval(() => void loadServerStatus(), REFRESH_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [loadServerType, loadServerStatus]);

  useWindowHook("refreshServerStatus", async () => {
    console.log("ServerStatus: Refresh requested");
    await wait(HOOK_DELAY_MS);
    await loadServerStatus(await loadServerType());
  });

  return {
    status,
    serverType,
    loading: requestsInFlight > 0,
    refresh: () => void loadServerStatus(),
  };
}
