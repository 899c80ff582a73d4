import { useEffect, useRef, useState, type ReactNode } from "react";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Modal, ModalContent, ModalFooter, ModalHeader, ModalTitle } from "@/components/ui/modal";
import { Select, SelectItem } from "@/components/ui/select";
import { invoke, normalizeError, usePlatform } from "@/lib/bridge";
import { runManifestDiagnostics } from "@/lib/diagnostics/runManifestDiagnostics";
import {
  DEFAULT_SERVER_TYPE,
  getDownloadState,
  recordedInstallPath,
  recordedServerType,
  runWinecfg,
} from "@/lib/game/commands";
import { SERVER_TYPES } from "@/lib/serverTypes";
import { moveInstallation, resetGameData, switchServer } from "./settings/settingsFlows";

export interface SettingsModalProps {
  openModal: boolean;
  onOpenChange: (open: boolean) => void;
}

const sectionLabel = "text-launcher-text-light";
const hint = "text-xs text-launcher-text";
const outlineButton = "border-launcher-text text-launcher-text-light hover:bg-launcher-bg-light";

function Section({ label, htmlFor, children }: { label: string; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-2">
      <Label htmlFor={htmlFor} className={sectionLabel}>
        {label}
      </Label>
      {children}
    </div>
  );
}

/** The settings dialog: game directory, server, diagnostics, reset and, off Windows, Wine. */
export function SettingsModal({ openModal, onOpenChange }: SettingsModalProps) {
  const [gameDirectory, setGameDirectory] = useState("");
  const [server, setServer] = useState("");
  const [loading, setLoading] = useState(true);
  // One server switch, directory change or reset at a time: two would work on the same install.
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const { isWindows } = usePlatform();
  const close = () => onOpenChange(false);

  useEffect(() => {
    const loadServer = async () => {
      try {
        console.log("SettingsModal: Raw state file content:", await invoke<string>("debug_read_state"));
        setServer(recordedServerType(await getDownloadState()));
      } catch (error) {
        console.error("SettingsModal: Failed to load settings:", error);
        setServer(DEFAULT_SERVER_TYPE);
      } finally {
        setLoading(false);
      }
    };
    void loadServer();
  }, []);

  // The server is read again at each opening: a reset or a Setup since the last one may have
  // changed it. A choice still being switched to stays shown.
  useEffect(() => {
    if (!openModal) return;
    getDownloadState().then(
      (state) => {
        const path = recordedInstallPath(state);
        if (path) setGameDirectory(path);
        if (!running.current) setServer(recordedServerType(state));
      },
      (error: unknown) => normalizeError(error, "Load game directory"),
    );
  }, [openModal]);

  const runAlone = async (flow: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await flow();
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const handleServerChange = (value: string) => {
    setServer(value);
    void runAlone(() => switchServer(value));
  };
  const handleDirectoryChange = () => void runAlone(() => moveInstallation({ onChosen: setGameDirectory, close }));
  const handleReset = () => void runAlone(() => resetGameData(close));
  const handleWine = () =>
    runWinecfg(gameDirectory).catch((error: unknown) => console.error("Failed to launch Wine configuration:", error));

  return (
    <Modal open={openModal} onOpenChange={onOpenChange}>
      <ModalContent className="w-[500px] max-w-[90vw]">
        <ModalHeader>
          <ModalTitle>Settings</ModalTitle>
        </ModalHeader>
        <div className="flex flex-col gap-5 py-4">
          <Section label="Game Directory" htmlFor="gameDirectory">
            <div className="flex gap-2">
              <Input id="gameDirectory" name="gameDirectory" value={gameDirectory} readOnly className="flex-1" />
              <Button variant="outline" className={outlineButton} disabled={busy} onClick={handleDirectoryChange}>
                Change
              </Button>
            </div>
            <p className={hint}>Changing the directory will require a full re-download of game files.</p>
          </Section>

          {!isWindows && gameDirectory && (
            <Section label="Wine Configuration">
              <Button variant="outline" className={`w-full ${outlineButton}`} onClick={handleWine}>
                Open Wine Configuration
              </Button>
            </Section>
          )}

          <Section label="Server" htmlFor="server">
            {loading ? (
              <div className="flex h-10 items-center border border-launcher-text bg-launcher-bg-dark px-3 text-sm text-launcher-text">
                Loading server configuration...
              </div>
            ) : (
              <Select
                id="server"
                name="server"
                value={server}
                disabled={busy}
                onChange={(event) => handleServerChange(event.target.value)}
              >
                {SERVER_TYPES.map(({ value, label }) => (
                  <SelectItem key={value} value={value}>
                    {label}
                  </SelectItem>
                ))}
              </Select>
            )}
          </Section>

          <Section label="Diagnostics">
            <Button
              variant="outline"
              className="w-full border-[#3B82F6] text-[#3B82F6] hover:bg-[#3B82F6] hover:text-white"
              onClick={() => void runManifestDiagnostics(server)}
            >
              Test Manifest Access
            </Button>
            <p className={hint}>Run diagnostics if you&apos;re having download issues. Opens a detailed report.</p>
          </Section>

          <Section label="Reset Game Data">
            <Button
              variant="outline"
              className="w-full border-[#EF4444] text-[#EF4444] hover:bg-[#EF4444] hover:text-white"
              disabled={busy}
              onClick={handleReset}
            >
              Reset All Game Data
            </Button>
            <p className={hint}>This will delete all configuration and require you to set up the game again.</p>
          </Section>
        </div>
        <ModalFooter>
          <Button variant="outline" className={outlineButton} onClick={close}>
            Cancel
          </Button>
          <Button variant="secondary" className="bg-launcher-accent text-white hover:bg-launcher-purple" onClick={close}>
            Save Changes
          </Button>
        </ModalFooter>
      </ModalContent>
    </Modal>
  );
}
