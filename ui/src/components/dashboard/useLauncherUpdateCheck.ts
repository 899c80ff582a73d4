import { useCallback, useEffect, useRef } from "react";
import { checkLauncherUpdate } from "@/lib/launcherUpdate/checkLauncherUpdate";
import { createUpdateNotice, type UpdateNotice } from "@/lib/launcherUpdate/updateNotice";

/**
 * Starts the launcher update check once, when the dashboard mounts. Returns what the dashboard
 * calls when its start-up work has ended, so that a notice lost meanwhile is shown again.
 */
export function useLauncherUpdateCheck(): () => void {
  const notice = useRef<UpdateNotice | null>(null);

  useEffect(() => {
    const created = createUpdateNotice();
    notice.current = created;
    void checkLauncherUpdate(created);
    return () => created.dispose();
  }, []);

  return useCallback(() => notice.current?.startupDone(), []);
}
