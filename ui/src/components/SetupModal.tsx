import { useEffect, useState } from "react";
import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Modal, ModalContent, ModalDescription, ModalFooter, ModalHeader, ModalTitle } from "@/components/ui/modal";
import { Progress } from "@/components/ui/progress";
import { toast } from "@/hooks/use-toast";
import { getPlatform } from "@/lib/bridge";
import {
  DEFAULT_SERVER_TYPE,
  GAME_EXE,
  GAME_SETTINGS_EXE,
  cancelVerification,
  downloadFiles,
  getDownloadState,
  launchExe,
  recordedServerType,
  runWinecfg,
  selectInstallDirectory,
  updateServerConfig,
  verifyFiles,
} from "@/lib/game/commands";
import { errorText, isVerificationCancelled } from "@/lib/game/errorText";
import { useGameEvents, type DownloadProgress, type VerifyProgress } from "@/lib/game/events";
import { showDownloadError, showRepairFailed } from "@/lib/game/notices";
import { percentOf } from "@/lib/game/percent";
import { callWindowHook } from "@/lib/windowHooks";

export type SetupStep = "confirm" | "path" | "download" | "verify" | "finished";

const STEP_TITLES: Record<SetupStep, string> = {
  confirm: "Confirm Ownership",
  path: "Select Installation Path",
  download: "Downloading",
  verify: "Verifying",
  finished: "Finished",
};

// Downloads made after the first one of a run when files are still wrong.
const REPAIR_ROUNDS = 2;

async function wizardServerType(): Promise<string> {
  try {
    return recordedServerType(await getDownloadState());
  } catch (error) {
    console.log("Could not get server type from state, using default:", error);
    return DEFAULT_SERVER_TYPE;
  }
}

function ProgressLines({ fileName, value, current, total }: { fileName: string; value: number; current: number; total: number }) {
  return (
    <div className="space-y-1 text-center text-sm text-launcher-text">
      <p>{fileName}</p>
      <Progress value={value} />
      <p>{`File ${current} of ${total}`}</p>
      <p>{`${Math.round(value)}%`}</p>
    </div>
  );
}

interface SetupModalProps {
  isOpen: boolean;
  onClose: () => void;
  /** False while the launcher offers Setup because no install is recorded. */
  installRecorded: boolean;
}

/** The chain of a run: its first download, the verification and the repair rounds. */
type RunState = "idle" | "running" | "failed";

/**
 * The setup wizard: confirm ownership, pick a folder, download, verify and repair, finish. Its state
 * lives as long as the dashboard: closing only hides it, and a running download goes on. Reopened
 * when no install is recorded (the game data was reset, or the run failed), a wizard whose run has
 * ended starts over.
 */
export function SetupModal({ isOpen, onClose, installRecorded }: SetupModalProps) {
  const [step, setStep] = useState<SetupStep>("confirm");
  const [ownershipConfirmed, setOwnershipConfirmed] = useState(false);
  const [installPath, setInstallPath] = useState("");
  const [downloadProgress, setDownloadProgress] = useState<DownloadProgress | null>(null);
  const [verifyProgress, setVerifyProgress] = useState<VerifyProgress | null>(null);
  const [isWindows, setIsWindows] = useState(false);
  const [run, setRun] = useState<RunState>("idle");
  // Why the last download of the run failed; the download step keeps saying so after its toast has gone.
  const [downloadError, setDownloadError] = useState<string | null>(null);

  // Opened while no install is recorded, a wizard whose run has ended starts over. Decided while
  // rendering the opening, so that its old step never flashes up.
  const [shownOpen, setShownOpen] = useState(isOpen);
  if (isOpen !== shownOpen) {
    setShownOpen(isOpen);
    const runEnded = step !== "confirm" && step !== "path" && run !== "running";
    if (isOpen && !installRecorded && runEnded) {
      setStep("confirm");
      setOwnershipConfirmed(false);
      setInstallPath("");
      setDownloadProgress(null);
      setVerifyProgress(null);
      setRun("idle");
      setDownloadError(null);
    }
  }

  useEffect(() => {
    try {
      setIsWindows(getPlatform() === "windows");
    } catch (error) {
      console.error("SetupModal: Failed to detect platform:", error);
    }
  }, []);

  useGameEvents({
    "download-progress": setDownloadProgress,
    "verify-progress": setVerifyProgress,
    "download-error": (text) => {
      console.error("SetupModal: Download error received:", text);
      showDownloadError(text);
    },
  });

  /** A new run; on failure its step offers Retry. */
  async function runSetup(path: string): Promise<void> {
    setRun("running");
    setDownloadError(null);
    setStep("download");
    setRun((await startSetupDownload(path, null, 0)) ? "idle" : "failed");
  }

  // `files` null downloads everything not yet completed; a repair round passes the files found wrong,
  // which are downloaded again even when recorded as completed. True when the run has finished.
  async function startSetupDownload(path: string, files: string[] | null, repairRoundsMade: number): Promise<boolean> {
    try {
      await cancelVerification();
      console.log("SetupModal: Cancelled ongoing verification before download");
    } catch {
      // Nothing to cancel is as good as cancelled.
    }
    const serverType = await wizardServerType();
    try {
      await downloadFiles(path, files, serverType);
      setStep("verify");
      return await verifySetupInstallation(path, repairRoundsMade);
    } catch (error) {
      console.error("SetupModal: Download failed:", error);
      const text = errorText(error) || "Failed to download game files. Please try again.";
      setDownloadError(text);
      showDownloadError(text);
      return false;
    }
  }

  async function verifySetupInstallation(path: string, repairRoundsMade: number): Promise<boolean> {
    let mismatched: string[];
    try {
      const serverType = await wizardServerType();
      console.log(`Starting verification for ${serverType} server`);
      mismatched = await verifyFiles(path, serverType);
      console.log(`Verification completed. Found ${mismatched.length} mismatched files:`, mismatched);
    } catch (error) {
      reportVerificationFailure(error);
      return false;
    }

    if (mismatched.length === 0) {
      setStep("finished");
      // The status card names the server the game was just installed from.
      callWindowHook("refreshServerStatus", "SetupModal: ");
      toast({ title: "Installation Complete", description: "Game files have been downloaded and verified successfully." });
      return true;
    }
    if (repairRoundsMade < REPAIR_ROUNDS) {
      console.log(`Repairing ${mismatched.length} files...`);
      toast({
        title: "Verification Complete",
        description: `${mismatched.length} files need to be updated. Starting repair...`,
      });
      return startSetupDownload(path, mismatched, repairRoundsMade + 1);
    }
    showRepairFailed(mismatched);
    return false;
  }

  function reportVerificationFailure(error: unknown) {
    console.error("Verification failed:", error);
    const text = errorText(error);
    if (isVerificationCancelled(text)) {
      toast({ title: "Verification Cancelled", description: "File verification was cancelled." });
    } else {
      toast({
        title: "Verification Error",
        description: `Failed to verify game files: ${text}. Please try again.`,
        variant: "destructive",
      });
    }
  }

  async function browse() {
    try {
      const chosen = await selectInstallDirectory();
      if (chosen === null) return;
      setInstallPath(chosen);
      toast({ title: "Directory Selected", description: `Selected directory: ${chosen}` });
    } catch {
      toast({ title: "Error", description: "Failed to select directory. Please try again.", variant: "destructive" });
    }
  }

  function next() {
    if (step === "confirm" && ownershipConfirmed) {
      setStep("path");
    } else if (step === "path" && installPath) {
      void runSetup(installPath);
    }
  }

  async function wineConfig() {
    try {
      await runWinecfg(installPath);
    } catch {
      toast({ title: "Error", description: "Failed to launch Wine configuration", variant: "destructive" });
    }
  }

  async function playGame() {
    try {
      await updateServerConfig(installPath, await wizardServerType());
      await launchExe(installPath, GAME_EXE);
    } catch {
      toast({ title: "Error", description: `Failed to launch ${GAME_EXE}`, variant: "destructive" });
    }
  }

  async function openGameSettings() {
    try {
      await launchExe(installPath, GAME_SETTINGS_EXE);
    } catch {
      toast({ title: "Error", description: `Failed to launch ${GAME_SETTINGS_EXE}`, variant: "destructive" });
    }
  }

  const nextEnabled = (step === "confirm" && ownershipConfirmed) || (step === "path" && installPath !== "");
  const footerButton = "min-w-[140px]";
  const bodyText = "text-sm text-launcher-text";

  return (
    <Modal open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <ModalContent className="sm:max-w-[425px]">
        <ModalHeader>
          <ModalTitle>{STEP_TITLES[step]}</ModalTitle>
          <ModalDescription>Follow the steps to set up the game.</ModalDescription>
        </ModalHeader>

        {step === "confirm" && (
          <div className="flex items-center gap-2">
            <Checkbox id="terms" checked={ownershipConfirmed} onCheckedChange={setOwnershipConfirmed} />
            <Label htmlFor="terms" className="text-sm font-medium leading-none">
              I confirm that I own a legal copy of the game.
            </Label>
          </div>
        )}

        {step === "path" && (
          <div className="grid gap-4 py-4">
            <Label htmlFor="install-path">Select Installation Path</Label>
            <div className="flex items-center gap-2">
              <Input id="install-path" readOnly value={installPath} placeholder="Click Browse to select..." />
              <Button variant="secondary" onClick={() => void browse()}>
                Browse...
              </Button>
            </div>
            <p className={bodyText}>Choose the directory where the game should be installed.</p>
          </div>
        )}

        {step === "download" && (
          <div className="grid gap-4 py-4">
            <Label>Downloading Files...</Label>
            {downloadProgress && (
              <ProgressLines
                fileName={downloadProgress.file_name}
                value={percentOf(downloadProgress.bytes_downloaded, downloadProgress.total_bytes)}
                current={downloadProgress.current_file}
                total={downloadProgress.total_files}
              />
            )}
            {downloadError !== null && (
              <div role="alert" className="space-y-1 text-sm">
                <p className="font-medium text-[#EF4444]">The download failed.</p>
                {/* Back-end texts keep their line breaks; a long URL in them wraps inside the panel. */}
                <p className="whitespace-pre-line text-launcher-text [overflow-wrap:anywhere]">{downloadError}</p>
              </div>
            )}
          </div>
        )}

        {step === "verify" && (
          <div className="grid gap-4 py-4 text-center">
            <Label>Verifying Files...</Label>
            {verifyProgress ? (
              <ProgressLines
                fileName={verifyProgress.file_name}
                value={percentOf(verifyProgress.current_file, verifyProgress.total_files)}
                current={verifyProgress.current_file}
                total={verifyProgress.total_files}
              />
            ) : (
              <p className={bodyText}>Please wait while we verify the downloaded files.</p>
            )}
          </div>
        )}

        {step === "finished" && (
          <div className="grid gap-4 py-4 text-center">
            <Label>Setup Complete!</Label>
            <p className={bodyText}>The game has been successfully installed and verified.</p>
          </div>
        )}

        <ModalFooter>
          {step === "path" && (
            <Button variant="outline" onClick={() => setStep("confirm")}>
              Back
            </Button>
          )}
          <div className="flex w-full flex-wrap gap-2">
            {step === "finished" ? (
              <>
                {!isWindows && (
                  <Button variant="secondary" className={`${footerButton} flex-1`} onClick={() => void wineConfig()}>
                    Wine Config
                  </Button>
                )}
                <Button className={`${footerButton} flex-1`} onClick={() => void playGame()}>
                  Play
                </Button>
                <Button variant="secondary" className={`${footerButton} flex-1`} onClick={() => void openGameSettings()}>
                  Settings
                </Button>
              </>
            ) : (
              <>
                <Button className={footerButton} disabled={!nextEnabled} onClick={next}>
                  Next
                </Button>
                {run === "failed" && (
                  <Button className={footerButton} onClick={() => void runSetup(installPath)}>
                    Retry
                  </Button>
                )}
                {!isWindows && (
                  <Button variant="secondary" className={footerButton} onClick={() => void wineConfig()}>
                    Wine Config
                  </Button>
                )}
              </>
            )}
          </div>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
