import { useEffect, useState } from "react";
import { nativeOsInfo } from "./globals";

/** The operating system's name as the launcher window reports it ("windows", "linux", ...). */
export function getPlatform(): string {
  return nativeOsInfo().platform;
}

export interface PlatformState {
  isWindows: boolean;
  isLoading: boolean;
  platformName: string;
}

/** Reads the platform once per component; when it cannot be read, the page behaves as on Windows. */
export function usePlatform(): PlatformState {
  const [state, setState] = useState<PlatformState>({ isWindows: true, isLoading: true, platformName: "" });

  useEffect(() => {
    try {
      const platformName = getPlatform();
      setState({ isWindows: platformName === "windows", isLoading: false, platformName });
    } catch (error) {
      console.error("Failed to detect platform:", error);
      setState({ isWindows: true, isLoading: false, platformName: "" });
    }
  }, []);

  return state;
}
