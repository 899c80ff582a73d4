import { invoke } from "@/lib/bridge";

// The game-installation commands as the page calls them.

/** The recorded install state; the page reads only these fields. */
export interface DownloadState {
  install_path?: string;
  server_type?: string;
  complete?: boolean;
}

export const GAME_EXE = "Pelrune.exe";
export const GAME_SETTINGS_EXE = "Pelrune_Setup.exe";

/** The recorded state, or null when there is none. */
export function getDownloadState(): Promise<DownloadState | null> {
  return invoke<DownloadState | null>("get_download_state");
}

/** The recorded state; none, or one that cannot be read, gives null. */
export async function readStateQuietly(): Promise<DownloadState | null> {
  try {
    return await getDownloadState();
  } catch {
    return null;
  }
}

/** The state's install path when one is recorded (present and not empty). */
export function recordedInstallPath(state: DownloadState | null | undefined): string | undefined {
  return state?.install_path || undefined;
}

/** The server type that Setup, the downloads and the checks take while none is recorded, as the back end does. */
export const DEFAULT_SERVER_TYPE = "live";

/** The state's server type; none recorded means the default. */
export function recordedServerType(state: DownloadState | null | undefined): string {
  return state?.server_type || DEFAULT_SERVER_TYPE;
}

/** The paths that are missing or differ; with a null path the back end takes the recorded one. */
export function verifyFiles(installPath: string | null, serverType: string): Promise<string[]> {
  return invoke<string[]>("verify_files_for_specific_server", { installPath, serverType });
}

/** Downloads `files` (every file not yet completed when null). */
export function downloadFiles(installPath: string, files: string[] | null, serverType: string): Promise<void> {
  return invoke<void>("start_download_for_specific_server", { installPath, files, serverType });
}

/** Writes the game's login configuration for the server type into the install folder. */
export function updateServerConfig(installPath: string, serverType: string): Promise<void> {
  return invoke<void>("update_server_config", { installPath, serverType });
}

export function launchExe(installPath: string, exeName: string): Promise<void> {
  return invoke<void>("launch_exe", { installPath, exeName });
}

export function runWinecfg(installPath: string): Promise<void> {
  return invoke<void>("run_winecfg", { installPath });
}

/** Stops the verifications that are running. */
export function cancelVerification(): Promise<void> {
  return invoke<void>("cancel_verification");
}

/** The folder the player picked, or null when the picker was cancelled. */
export function selectInstallDirectory(): Promise<string | null> {
  return invoke<string | null>("select_install_directory");
}
