import { useEffect, useState } from "react";
import { getVersion } from "@/lib/bridge";
import { NEWS } from "@/data/news";
import { cardProgress } from "./dashboard/launcherState";
import { useLauncher } from "./dashboard/useLauncher";
import { useLauncherUpdateCheck } from "./dashboard/useLauncherUpdateCheck";
import { GameCard } from "./GameCard";
import { Header } from "./Header";
import { NewsPanel } from "./NewsPanel";
import { ServerStatus } from "./ServerStatus";
import { SetupModal } from "./SetupModal";

const GAME_TITLE = "Quellmar Vostrand 2";
// Written as lines; the page shows them as one paragraph.
const GAME_DESCRIPTION = `Quellmar Vostrand 2 is a Founders-Era Ruleset, Corvane Passage enabled,
  Vireon Expanse Emulator Server from the creators of the original Quellmar Vostrand.
  With this fresh start, the team aims to take the core experience of the finished Ymmeril project
  and expand upon it with quality of life improvements and brand new,
  unique content for players to enjoy.`;

/** The launcher's page: header, game card, status and news, version footer, and the setup wizard. */
export default function Dashboard() {
  const [launcherVersion, setLauncherVersion] = useState("");
  const [setupOpen, setSetupOpen] = useState(false);

  // On mount, in this order: the version read, the update check, then the launcher's own work.
  useEffect(() => {
    getVersion().then(setLauncherVersion, (error: unknown) => {
      console.error("Failed to get launcher version:", error);
      setLauncherVersion("Unknown");
    });
  }, []);

  const startupDone = useLauncherUpdateCheck();
  const launcher = useLauncher(startupDone);
  const { state, label } = launcher.status;
  const { progress, progressLabel } = cardProgress(state, launcher.verifyProgress, launcher.downloadProgress);

  const closeSetup = () => {
    setSetupOpen(false);
    void launcher.refreshAfterSetup();
  };

  return (
    <div className="flex h-full flex-col bg-launcher-bg-dark">
      <Header />
      <main className="flex-1 overflow-hidden p-6">
        <GameCard
          title={GAME_TITLE}
          description={GAME_DESCRIPTION}
          imageUrl="Razazuzidar2.avo"
          isInstalled={state === "ready"}
          playDisabled={state !== "ready"}
          buttonLabel={label}
          progress={progress}
          progressLabel={progressLabel}
          onSetup={() => setSetupOpen(true)}
          onPlay={launcher.play}
        />
        <div className="mt-6 grid grid-cols-1 gap-6 md:grid-cols-3">
          <ServerStatus />
          <div className="md:col-span-2">
            <NewsPanel news={NEWS} />
          </div>
        </div>
        <footer className="mt-8 pb-4 text-center text-sm text-gray-400">
          Launcher Version: {launcherVersion || "Loading..."}
        </footer>
      </main>
      {/* The card offers Setup only while no install is recorded. */}
      <SetupModal isOpen={setupOpen} onClose={closeSetup} installRecorded={label !== "Setup"} />
    </div>
  );
}
