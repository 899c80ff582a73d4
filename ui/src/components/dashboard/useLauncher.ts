import { useCallback, useEffect, useRef, useState } from "react";
import { useGameEvents, type DownloadProgress, type VerifyProgress } from "@/lib/game/events";
import { showDownloadError } from "@/lib/game/notices";
import { wait } from "@/lib/game/wait";
import { useWindowHook } from "@/lib/windowHooks";
import {
  launchSettings,
  play,
  refreshAfterSetup,
  refreshLauncherState,
  runInitialVerification,
  settleAfterDownloadError,
  type LauncherControls,
} from "./launcherFlows";
import { INITIAL_STATUS, type LauncherState, type LauncherStatus } from "./launcherState";

const DETACHED: LauncherControls = { set: () => {}, offerSetup: () => {}, current: () => "verifying" };

/**
 * The dashboard's launcher state: the start-up check, the window hooks, the event handlers and
 * Play. Work still running when the dashboard unmounts sets nothing afterwards. `onStartupDone`
 * runs once the start-up check has ended, however it ended.
 */
export function useLauncher(onStartupDone: () => void) {
  const [status, setStatus] = useState<LauncherStatus>(INITIAL_STATUS);
  const [verifyProgress, setVerifyProgress] = useState<VerifyProgress>();
  const [downloadProgress, setDownloadProgress] = useState<DownloadProgress>();
  // Handlers subscribed once compare with the state current when they run, so keep it outside React.
  const currentState = useRef<LauncherState>(INITIAL_STATUS.state);
  const controls = useRef<LauncherControls>(DETACHED);

  const refresh = useCallback(() => refreshLauncherState(controls.current), []);

  useWindowHook("refreshLauncherState", refresh);
  useWindowHook("launchSettings", launchSettings);

  useGameEvents({
    "verify-progress": setVerifyProgress,
    "download-progress": (payload) => {
      setDownloadProgress(payload);
      if (controls.current.current() !== "downloading") controls.current.set("downloading", "Downloading...");
    },
    "download-complete": () => {
      console.log("Dashboard: Received download-complete event");
      void wait(4_000).then(() => {
        console.log("Dashboard: Calling refreshLauncherState after download completion");
        return refresh();
      });
    },
    "download-error": (text) => {
      console.error("Dashboard: Download error received:", text);
      showDownloadError(text);
      void settleAfterDownloadError(controls.current);
    },
  });

  useEffect(() => {
    let mounted = true;
    const set = (state: LauncherState, label: string) => {
      if (!mounted) return;
      currentState.current = state;
      setStatus({ state, label });
    };
    controls.current = {
      set,
      offerSetup() {
        if (!mounted) return;
        setVerifyProgress(undefined);
        setDownloadProgress(undefined);
        set("verifying", "Setup");
      },
      current: () => currentState.current,
    };
    void runInitialVerification(controls.current).finally(onStartupDone);
    return () => {
      mounted = false;
    };
  }, []);

  return {
    status,
    verifyProgress,
    downloadProgress,
    play: () => play(controls.current),
    refreshAfterSetup: () => refreshAfterSetup(refresh),
  };
}
