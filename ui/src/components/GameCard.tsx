import { Download, Play } from "lucide-react";
import { Button } from "@/components/ui/button";
import { toast } from "@/hooks/use-toast";
import { formatErrorText, normalizeError, usePlatform } from "@/lib/bridge";
import { getDownloadState, recordedInstallPath, runWinecfg } from "@/lib/game/commands";

export interface GameCardProps {
  title: string;
  description: string;
  imageUrl: string;
  /** Play, Settings and Wine Config when true; the single setup button when false. */
  isInstalled: boolean;
  onSetup: () => void;
  onPlay: () => Promise<void>;
  playDisabled: boolean;
  buttonLabel?: string;
  /** Whole percentage of the progress row. */
  progress?: number;
  progressLabel?: string;
}

const purpleButton = "purple-gradient text-white";

async function runWineConfig() {
  try {
    const installPath = recordedInstallPath(await getDownloadState());
    if (!installPath) {
      toast({
        title: "Error",
        description: "No installation path found. Please set up the game first.",
        variant: "destructive",
      });
      return;
    }
    await runWinecfg(installPath);
    toast({ title: "Success", description: "Wine configuration launched" });
  } catch (error) {
    toast({
      title: "Error",
      description: formatErrorText(normalizeError(error, "Wine configuration")),
      variant: "destructive",
    });
  }
}

/** The game's banner with the launcher's main button, its companions and the progress row. */
export function GameCard({
  title,
  description,
  imageUrl,
  isInstalled,
  onSetup,
  onPlay,
  playDisabled,
  buttonLabel,
  progress,
  progressLabel,
}: GameCardProps) {
  const { isWindows } = usePlatform();

  const runPlay = async () => {
    try {
      await onPlay();
    } catch (error) {
      toast({
        title: "Launch Failed",
        description: formatErrorText(normalizeError(error, "Game launch")),
        variant: "destructive",
      });
    }
  };

  const openSettings = () => {
    if (typeof window.launchSettings === "function") void window.launchSettings();
  };

  return (
    <div className="relative h-[300px] w-full overflow-hidden rounded-xl text-left">
      <div className="absolute inset-0 bg-cover bg-center" style={{ backgroundImage: `url("${imageUrl}")` }}>
        <div className="absolute inset-0 bg-black/50" />
      </div>
      <div className="bg-game-gradient absolute inset-0" />
      <div className="absolute bottom-0 left-0 w-full p-6">
        <h2 className="mb-2 text-4xl font-bold text-white">{title}</h2>
        <p className="mb-6 max-w-2xl text-gray-300">{description}</p>
        <div className="flex flex-col gap-2">
          <div className="flex gap-4">
            {isInstalled ? (
              <>
                <Button className={purpleButton} disabled={playDisabled} onClick={() => void runPlay()}>
                  <Play className="mr-2" style={{ width: 18, height: 18 }} />
                  {buttonLabel || "Play"}
                </Button>
                <Button variant="outline" className={purpleButton} onClick={openSettings}>
                  Settings
                </Button>
                {!isWindows && (
                  <Button variant="outline" className={purpleButton} onClick={() => void runWineConfig()}>
                    Wine Config
                  </Button>
                )}
              </>
            ) : (
              <Button className={purpleButton} disabled={buttonLabel === "Verifying..."} onClick={onSetup}>
                <Download className="mr-2" style={{ width: 18, height: 18 }} />
                {buttonLabel || "Setup"}
              </Button>
            )}
            <Button
              variant="outline"
              className="border-white/10 bg-white/5 text-white hover:bg-white/10 hover:text-launcher-text-light"
            >
              More Info
            </Button>
          </div>
          {typeof progress === "number" && progressLabel && (
            <div>
              <div className="mb-1 flex justify-between text-xs text-white">
                <span>{progressLabel}</span>
                <span>{`${progress}%`}</span>
              </div>
              <div className="h-2 w-full rounded bg-gray-700">
                <div className="h-2 rounded bg-purple-500" style={{ width: `${progress}%` }} />
              </div>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
