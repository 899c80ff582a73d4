import { toast } from "@/hooks/use-toast";
import {
  GAME_EXE,
  GAME_SETTINGS_EXE,
  downloadFiles,
  getDownloadState,
  launchExe,
  readStateQuietly,
  recordedInstallPath,
  recordedServerType,
  updateServerConfig,
  verifyFiles,
  type DownloadState,
} from "@/lib/game/commands";
import { errorText, isVerificationCancelled } from "@/lib/game/errorText";
import { summarizeFiles } from "@/lib/game/fileSummary";
import { showDownloadError, showRepairFailed } from "@/lib/game/notices";
import { wait } from "@/lib/game/wait";
import type { LauncherState } from "./launcherState";

// The dashboard's checks of the installation. They run side by side with each other and with the
// event handlers; each sets the launcher state when its own step ends, and the last setting wins.

/** What the flows may do to the dashboard; `set` has no effect once the dashboard is gone. */
export interface LauncherControls {
  set(state: LauncherState, label: string): void;
  /** No install is recorded: the card offers Setup, and the progress of earlier work belongs to nothing. */
  offerSetup(): void;
  current(): LauncherState;
}

/** The install path passed when none is recorded. */
export const PLACEHOLDER_INSTALL_PATH = "/path/to/install";

const NO_FILES_TO_DOWNLOAD = "No files to download";

function verifyRecordedInstall(serverType: string): Promise<string[]> {
  console.log("Dashboard: Server type:", serverType);
  return verifyFiles(null, serverType);
}

/** On mount: verify the recorded install, download what is wrong, verify again, retry once. */
export async function runInitialVerification(controls: LauncherControls): Promise<void> {
  let state: DownloadState | null = null;
  try {
    state = await getDownloadState();
  } catch (error) {
    console.error("Failed to load download state:", error);
  }
  const installPath = recordedInstallPath(state);
  if (!installPath) {
    controls.offerSetup();
    return;
  }
  controls.set("verifying", "Verify files");
  const notice = toast({ title: "Verifying files...", description: "Checking your installation...", duration: 999_999 });
  try {
    await verifyAndRepair(controls, installPath, recordedServerType(state));
  } finally {
    notice.dismiss();
  }
}

async function verifyAndRepair(controls: LauncherControls, installPath: string, serverType: string): Promise<void> {
  let mismatched: string[];
  try {
    mismatched = await verifyRecordedInstall(serverType);
  } catch (error) {
    reportVerificationFailure(controls, error);
    return;
  }
  if (mismatched.length === 0) {
    controls.set("ready", "Play");
    return;
  }

  controls.set("downloading", "Downloading...");
  toast({ title: "Downloading files...", description: `Downloading ${mismatched.length} files.` });
  try {
    await downloadFiles(installPath, mismatched, serverType);
  } catch (error) {
    await reportDownloadFailure(controls, serverType, errorText(error) || "Unknown download error occurred");
    return;
  }
  await wait(2_000);

  controls.set("verifying", "Verify files");
  console.log("Dashboard: Re-verifying files after download...");
  let stillMismatched: string[];
  try {
    stillMismatched = await verifyRecordedInstall(serverType);
  } catch (error) {
    reportVerificationFailure(controls, error);
    return;
  }
  console.log("Dashboard: Re-verification completed. Mismatched files after repair:", stillMismatched);
  if (stillMismatched.length === 0) {
    console.log("Dashboard: All files verified successfully after repair");
    controls.set("ready", "Play");
    return;
  }
  await retryRepair(controls, installPath, serverType, stillMismatched);
}

/** A download that failed only because nothing needed downloading is not a failure. */
async function nothingLeftToFix(serverType: string, checkFailedLog: string): Promise<boolean> {
  console.log("Dashboard: No files to download error - verifying if files are actually fixed");
  try {
    return (await verifyRecordedInstall(serverType)).length === 0;
  } catch (error) {
    console.error(checkFailedLog, error);
    return false;
  }
}

async function reportDownloadFailure(controls: LauncherControls, serverType: string, text: string): Promise<void> {
  console.error("Dashboard: Download failed:", text);
  if (
    text.includes(NO_FILES_TO_DOWNLOAD) &&
    (await nothingLeftToFix(serverType, "Dashboard: Verification check after download error failed:"))
  ) {
    console.log("Dashboard: Files are actually verified - download was unnecessary");
    controls.set("ready", "Play");
    return;
  }
  controls.set("verifying", "Verify files");
  showDownloadError(text);
}

async function retryRepair(
  controls: LauncherControls,
  installPath: string,
  serverType: string,
  mismatched: string[],
): Promise<void> {
  console.log("Dashboard: Repair failed - still have mismatched files, attempting one retry:", mismatched);
  await wait(5_000);
  console.log("Dashboard: Retrying download for mismatched files");
  let remaining: string[];
  try {
    await downloadFiles(installPath, mismatched, serverType);
    await wait(6_000);
    remaining = await verifyRecordedInstall(serverType);
  } catch (error) {
    await reportRetryFailure(controls, serverType, errorText(error), mismatched);
    return;
  }

  if (remaining.length === 0) {
    console.log("Dashboard: Retry successful - all files verified");
    controls.set("ready", "Play");
    toast({ title: "Repair Successful", description: "All files verified successfully after retry." });
    return;
  }
  console.log("Dashboard: Retry failed - files still mismatched:", remaining);
  controls.set("verifying", "Verify files");
  showRepairFailed(remaining);
}

async function reportRetryFailure(
  controls: LauncherControls,
  serverType: string,
  text: string,
  mismatchedBeforeRetry: string[],
): Promise<void> {
  console.error("Dashboard: Retry failed:", text);
  if (text.includes(NO_FILES_TO_DOWNLOAD) && (await nothingLeftToFix(serverType, "Dashboard: Final verification check failed:"))) {
    console.log("Dashboard: Files are actually verified - retry was unnecessary");
    controls.set("ready", "Play");
    toast({ title: "Verification Complete", description: "All files are now verified." });
    return;
  }
  controls.set("verifying", "Verify files");
  toast({
    title: "Repair Failed",
    description: `Retry failed. Files still mismatched: ${summarizeFiles(mismatchedBeforeRetry)}. Please try verifying again.`,
    variant: "destructive",
  });
}

function reportVerificationFailure(controls: LauncherControls, error: unknown): void {
  const text = errorText(error);
  controls.set("verifying", "Verify files");
  if (isVerificationCancelled(text)) {
    console.log("Initial verification was cancelled");
    return;
  }
  toast({
    title: "Verification error",
    description: text || "Could not verify files. Check permissions or try Setup again.",
    variant: "destructive",
  });
}

/**
 * After a "download-error": the install is to be checked again, or, while no install path is
 * recorded (a first download that failed), set up again.
 */
export async function settleAfterDownloadError(controls: LauncherControls): Promise<void> {
  // Play is disabled at once; the label waits for the recorded state.
  if (controls.current() === "ready") controls.set("verifying", "Verify files");
  const installRecorded = recordedInstallPath(await readStateQuietly()) !== undefined;
  if (installRecorded) controls.set("verifying", "Verify files");
  else controls.offerSetup();
}

/** Checks the recorded install again; never downloads and never shows a toast. */
export async function refreshLauncherState(controls: LauncherControls): Promise<void> {
  console.log("Dashboard: refreshLauncherState called");
  let state: DownloadState | null = null;
  try {
    state = await getDownloadState();
    console.log("Dashboard: Loaded install state:", state);
  } catch (error) {
    console.log("Dashboard: Failed to load install state:", error);
  }
  if (!recordedInstallPath(state)) {
    console.log("Dashboard: No install state found, cannot refresh launcher state");
    // Without an install (say, after its data was reset) the card offers Setup, not Play.
    controls.offerSetup();
    return;
  }

  const serverType = recordedServerType(state);
  console.log("Dashboard: Setting state to verifying...");
  controls.set("verifying", "Verifying...");
  console.log("Dashboard: Server type:", serverType);
  console.log("Dashboard: Starting verification for server:", serverType);
  try {
    const mismatched = await verifyFiles(null, serverType);
    console.log("Dashboard: Verification result - mismatched files:", mismatched);
    if (mismatched.length > 0) {
      console.log("Dashboard: Found mismatched files, setting to verify state");
      controls.set("verifying", "Verify files");
    } else {
      console.log("Dashboard: No mismatched files, setting to ready state");
      controls.set("ready", "Play");
    }
  } catch (error) {
    await settleFailedRefresh(controls, errorText(error));
  }
}

async function settleFailedRefresh(controls: LauncherControls, text: string): Promise<void> {
  console.log("Dashboard: Verification error:", text);
  if (!isVerificationCancelled(text)) {
    console.log("Dashboard: Verification failed with error:", text);
    controls.set("verifying", "Verify files");
    return;
  }
  // Another screen cancelled the check to start a download: the recorded state tells how it went.
  console.log("Dashboard: Verification was cancelled during refresh, checking if download is in progress");
  await wait(2_000);
  try {
    const state = await getDownloadState();
    if (state?.complete === true) {
      console.log("Dashboard: Download appears complete after cancellation, setting to ready");
      controls.set("ready", "Play");
    } else {
      console.log("Dashboard: Download still in progress after cancellation");
      controls.set("downloading", "Downloading...");
    }
  } catch (error) {
    console.error("Dashboard: Error checking state after cancellation:", error);
    controls.set("verifying", "Verify files");
  }
}

/** Starts the game's own settings program in the recorded install folder. */
export async function launchSettings(): Promise<void> {
  const installPath = recordedInstallPath(await readStateQuietly()) ?? PLACEHOLDER_INSTALL_PATH;
  try {
    await launchExe(installPath, GAME_SETTINGS_EXE);
  } catch {
    toast({ title: "Error", description: `Failed to launch ${GAME_SETTINGS_EXE}`, variant: "destructive" });
  }
}

/** Play: only when ready, writes the login configuration and then starts the game. Failures go to the caller. */
export async function play(controls: LauncherControls): Promise<void> {
  const state = await readStateQuietly();
  const installPath = recordedInstallPath(state) ?? PLACEHOLDER_INSTALL_PATH;
  if (controls.current() !== "ready") return;
  await updateServerConfig(installPath, recordedServerType(state));
  await launchExe(installPath, GAME_EXE);
}

/** After the wizard closes: re-check only an install that it has completed. */
export async function refreshAfterSetup(refresh: () => void): Promise<void> {
  await wait(500);
  try {
    const state = await getDownloadState();
    if (recordedInstallPath(state) && state?.complete === true) {
      console.log("Dashboard: Setup completed, refreshing launcher state");
      refresh();
    }
  } catch (error) {
    console.error("Dashboard: Error checking install state after setup:", error);
  }
}
