import { useEffect, useState } from "react";
import { getVersion } from "@/lib/bridge";

// The launcher's main screen. Until its cards land it shows the launcher's version, which
// exercises the on-demand version module and the bridge.
export default function Dashboard() {
  const [version, setVersion] = useState("");

  useEffect(() => {
    getVersion().then(setVersion, (error: unknown) => console.warn("Dashboard: version unavailable:", error));
  }, []);

  return (
    <main className="flex min-h-screen items-end justify-center bg-launcher-bg-dark p-4">
      <p className="text-xs text-launcher-text">{version && `v${version}`}</p>
    </main>
  );
}
