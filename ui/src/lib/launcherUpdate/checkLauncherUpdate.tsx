import type { MouseEvent } from "react";
import { getVersion, invoke } from "@/lib/bridge";
import { buildEndings, buildUrl, isWebUrl, newestBuild } from "./newestBuild";
import type { UpdateNotice } from "./updateNotice";

/** Where the builds are when the launcher manifest names no base URL; a setting of the build. */
export const defaultLauncherBaseUrl: string = import.meta.env.VITE_DEFAULT_LAUNCHER_BASE_URL;

/** Opens a build's download in the player's browser; only web URLs, whatever the manifest says. */
export async function openDownload(url: string): Promise<void> {
  if (!isWebUrl(url)) {
    console.warn("Refusing to open a download that is not a web URL:", url);
    return;
  }
  try {
    await invoke("open_url_in_browser", { url });
  } catch (error) {
    console.log("Fallback to window.open, error:", error);
    window.open(url, "_blank", "noopener,noreferrer");
  }
}

function DownloadLink({ url }: { url: string }) {
  const onClick = (event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    console.log("Download here button clicked, url:", url);
    void openDownload(url);
  };
  return (
    <button
      type="button"
      onClick={onClick}
      className="cursor-pointer border-0 bg-transparent p-0 text-[#2563eb] underline"
    >
      Download here
    </button>
  );
}

async function announceNewerBuild(notice: UpdateNotice): Promise<void> {
  await invoke("ensure_server_config");
  const manifest: unknown = JSON.parse(await invoke<string>("fetch_launcher_manifest"));
  const currentVersion = await getVersion();
  const endings = buildEndings(navigator.platform);
  if (!endings) return;
  const build = newestBuild(manifest, currentVersion, endings);
  if (!build) return;

  const url = buildUrl((manifest as { baseUrl?: unknown }).baseUrl, build.path, defaultLauncherBaseUrl);
  notice.show({
    title: "New Launcher Version Available",
    description: (
      <>
        Version <strong>{build.version}</strong> is available. <DownloadLink url={url} />
      </>
    ),
  });
}

/**
 * Tells the player through `notice` when a newer launcher build is published. Never rejects: every
 * failure ends the check without a word, as the check only informs. Callers need not wait for it.
 */
export function checkLauncherUpdate(notice: UpdateNotice): Promise<void> {
  return announceNewerBuild(notice).catch(() => undefined);
}
