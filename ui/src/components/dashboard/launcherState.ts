import type { DownloadProgress, VerifyProgress } from "@/lib/game/events";
import { percentOf } from "@/lib/game/percent";

/** Where the installation stands; only "ready" lets the player start the game. */
export type LauncherState = "verifying" | "downloading" | "ready";

/** The state and the label of the game card's main button always change together. */
export interface LauncherStatus {
  state: LauncherState;
  label: string;
}

export const INITIAL_STATUS: LauncherStatus = { state: "verifying", label: "Verify files" };

export interface CardProgress {
  progress?: number;
  progressLabel?: string;
}

/** The game card's progress row: files while verifying, bytes of the current file while downloading. */
export function cardProgress(
  state: LauncherState,
  verify: VerifyProgress | undefined,
  download: DownloadProgress | undefined,
): CardProgress {
  if (state === "verifying" && verify) {
    return {
      progress: verify.total_files > 0 ? Math.round(percentOf(verify.current_file, verify.total_files)) : undefined,
      progressLabel: `Verifying: ${verify.file_name} (${verify.current_file}/${verify.total_files})`,
    };
  }
  if (state === "downloading" && download) {
    return {
      progress: download.total_bytes > 0 ? Math.round(percentOf(download.bytes_downloaded, download.total_bytes)) : undefined,
      progressLabel: `Downloading: ${download.file_name} (${download.current_file}/${download.total_files})`,
    };
  }
  return {};
}
