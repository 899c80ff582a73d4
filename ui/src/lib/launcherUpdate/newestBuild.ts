// Picks the newest published launcher build for this platform from the launcher manifest.

/** File endings of this platform's builds, chosen by `navigator.platform`; null on other platforms. */
export function buildEndings(platform: string): readonly string[] | null {
  const name = platform.toLowerCase();
  if (name.includes("win")) return [".exe", ".msi"];
  if (name.includes("linux")) return [".AppImage", ".deb", ".rpm"];
  return null;
}

// "setup_1.2.3_x64.exe" by the first pattern, "setup-1.2.3.msi" by the second; "setup1.2.3.exe" has none.
const VERSION_PATTERNS = [/[_-](\d+\.\d+\.\d+)[_-]/, /[_-](\d+\.\d+\.\d+)\./];

/** The version a build's path carries, searched over the whole path, or null. */
export function buildVersion(path: string): string | null {
  for (const pattern of VERSION_PATTERNS) {
    const match = pattern.exec(path);
    if (match) return match[1];
  }
  return null;
}

// Runs of digits compare by value, so 0.1.110 sorts after 0.1.99.
const versionOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function isNewer(version: string, than: string): boolean {
  return versionOrder.compare(version, than) > 0;
}

export interface LauncherBuild {
  path: string;
  version: string;
}

/**
 * The first build in list order with the greatest version among this platform's builds, when it
 * is newer than `currentVersion`. Null when there is none, or when the manifest is malformed up to
 * the entry that decides it (no `files` list, an entry without a text `path`).
 */
export function newestBuild(manifest: unknown, currentVersion: string, endings: readonly string[]): LauncherBuild | null {
  const files = typeof manifest === "object" && manifest !== null ? (manifest as { files?: unknown }).files : undefined;
  if (!Array.isArray(files)) return null;

  let best: LauncherBuild | null = null;
  for (const entry of files) {
    const path: unknown = typeof entry === "object" && entry !== null ? (entry as { path?: unknown }).path : undefined;
    if (typeof path !== "string") return null;
    if (!endings.some((ending) => path.endsWith(ending))) continue;
    const version = buildVersion(path);
    if (version === null) continue;
    // The first versioned build is taken even when older; a later one must be strictly newer.
    if (best === null || isNewer(version, best.version)) best = { path, version };
  }
  return best !== null && isNewer(best.version, currentVersion) ? best : null;
}

/** The build's URL: the base and the path joined as they are, nothing inserted or encoded. */
export function buildUrl(baseUrl: unknown, path: string, defaultBaseUrl: string): string {
  return (typeof baseUrl === "string" && baseUrl !== "" ? baseUrl : defaultBaseUrl) + path;
}

/** Only absolute web URLs are handed on: the manifest comes from an unauthenticated plain-HTTP host. */
export function isWebUrl(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false; // relative or malformed
  }
}
