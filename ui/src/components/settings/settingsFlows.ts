import { toast } from "@/hooks/use-toast";
import { invoke } from "@/lib/bridge";
import {
  cancelVerification,
  downloadFiles,
  getDownloadState,
  readStateQuietly,
  recordedInstallPath,
  selectInstallDirectory,
  updateServerConfig,
  verifyFiles,
} from "@/lib/game/commands";
import { errorText, isVerificationCancelled } from "@/lib/game/errorText";
import { showDownloadError } from "@/lib/game/notices";
import { wait } from "@/lib/game/wait";
import { callWindowHook, type WindowHookName } from "@/lib/windowHooks";

// The settings dialog's flows. Each drives the follow-up work of a change itself and reaches the
// status card and the dashboard only through their window hooks, which may be missing.

const LONG_TOAST_MS = 10_000;

function callHook(name: WindowHookName) {
  callWindowHook(name, "SettingsModal: ");
}

function callHookLater(name: WindowHookName, ms: number) {
  setTimeout(() => callHook(name), ms);
}

/** Cancels running verifications; a failure never stops a flow. */
async function cancelRunningVerification() {
  try {
    await cancelVerification();
  } catch (error) {
    console.error("SettingsModal: Failed to cancel verification:", error);
  }
}

async function logStateFile(label: string) {
  try {
    console.log(label, await invoke<string>("debug_read_state"));
  } catch (error) {
    console.error("SettingsModal: Failed to read the state file:", error);
  }
}

/** Points the game at `serverType`, then verifies and downloads what that server's files need. */
export async function switchServer(serverType: string): Promise<void> {
  const installPath = recordedInstallPath(await readStateQuietly());
  if (!installPath) {
    toast({ title: "Error", description: "No installation path found. Please set up the game first.", variant: "destructive" });
    return;
  }

  try {
    await updateServerConfig(installPath, serverType);
  } catch (error) {
    console.error("SettingsModal: Failed to update server configuration:", error);
    toast({ title: "Error", description: "Failed to update server configuration.", variant: "destructive" });
    return;
  }

  await wait(200);
  callHook("refreshServerStatus");
  callHookLater("refreshLauncherState", 500);
  toast({
    title: "Server Updated",
    description: `Server configuration updated to ${serverType}. Verifying files for new server...`,
  });
  await logStateFile("SettingsModal: State file after update:");

  await wait(300);
  let mismatched: string[];
  try {
    mismatched = await verifyFiles(null, serverType);
  } catch (error) {
    const text = errorText(error);
    if (isVerificationCancelled(text)) {
      callHookLater("refreshServerStatus", 1_000);
      callHookLater("refreshLauncherState", 1_500);
      toast({
        title: "Server Switch Complete",
        description: `Server configuration updated to ${serverType}. Files have been synchronized.`,
      });
    } else {
      toast({
        title: "Verification Warning",
        description: `Could not verify files for new server: ${text}. Please verify files manually.`,
      });
    }
    return;
  }

  if (mismatched.length === 0) {
    toast({ title: "Files Verified", description: `All files are up to date for the ${serverType} server.` });
    return;
  }

  // The dashboard's refresh verifies alongside; stop it before writing files.
  await cancelRunningVerification();
  try {
    await downloadFiles(installPath, mismatched, serverType);
  } catch (error) {
    showDownloadError(
      `Failed to download files for ${serverType} server: ${errorText(error) || "Unknown download error occurred"}`,
    );
    return;
  }
  callHook("refreshServerStatus");
  callHookLater("refreshLauncherState", 1_000);
  toast({
    title: "Server Switch Complete",
    description: `Successfully switched to ${serverType} server and downloaded required files.`,
  });
}

interface DirectoryChange {
  /** Shows the chosen folder in the dialog. */
  onChosen: (path: string) => void;
  close: () => void;
}

/** Moves the installation to a folder the player picks, then fills it with the chosen server's files. */
export async function moveInstallation({ onChosen, close }: DirectoryChange): Promise<void> {
  let path: string | null;
  try {
    path = await selectInstallDirectory();
    if (path === null) return;
    await cancelRunningVerification();
    await invoke("change_install_directory", { newPath: path });
  } catch (error) {
    toast({
      title: "Directory Change Error",
      description: errorText(error) || "Failed to change game directory. Please try again.",
      variant: "destructive",
      duration: LONG_TOAST_MS,
    });
    return;
  }

  onChosen(path);
  toast({ title: "Directory Changed", description: `Game directory changed to: ${path}. Starting verification and download...` });
  close();

  await wait(1_000);
  try {
    const serverType = (await getDownloadState())?.server_type;
    if (!serverType) return;
    const mismatched = await invoke<string[]>("force_full_verification", { serverType });
    if (mismatched.length === 0) {
      toast({ title: "Directory Ready", description: "All files are already present in the new directory." });
      callHook("refreshLauncherState");
      return;
    }
    toast({ title: "Downloading Files", description: "Starting full download to new directory..." });
    await downloadFiles(path, null, serverType);
    callHookLater("refreshLauncherState", 500);
  } catch (error) {
    toast({
      title: "Verification Error",
      description: `Failed to verify files in new directory: ${errorText(error)}`,
      variant: "destructive",
      duration: LONG_TOAST_MS,
    });
  }
}

/** Deletes the configuration and install state; the game's files stay. */
export async function resetGameData(close: () => void): Promise<void> {
  try {
    await invoke("reset_game_data");
  } catch (error) {
    console.error("SettingsModal: Failed to reset game data:", error);
    toast({ title: "Error", description: "Failed to reset game data. Please try again.", variant: "destructive" });
    return;
  }
  toast({
    title: "Game Data Reset",
    description: "All game configuration has been reset. You will need to set up the game again.",
  });
  close();
  // Without an install state the card names the server a new Setup installs from.
  callHook("refreshServerStatus");
  callHookLater("refreshLauncherState", 500);
}
