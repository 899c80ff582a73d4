/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** The launcher-update host's build folder, used when the launcher manifest has no base URL. */
  readonly VITE_DEFAULT_LAUNCHER_BASE_URL: string;
}
