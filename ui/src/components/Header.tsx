import { useState } from "react";
import { Bell, Settings, User } from "lucide-react";
import { Button } from "@/components/ui/button";
import { SettingsModal } from "./SettingsModal";

const iconButton = "text-gray-300 hover:bg-white/10 hover:text-white";
const iconSize = { width: 20, height: 20 };

/** The logo and the icon buttons; the settings dialog is mounted with the header. */
export function Header() {
  const [settingsOpen, setSettingsOpen] = useState(false);

  return (
    <header className="flex w-full items-center justify-between px-6 py-4">
      <div className="flex items-center">
        <img
          src="/Quellmar-Vostrand_2_white_long.png"
          alt="Quellmar Vostrand 2 Logo"
          className="h-20 w-auto max-w-[500px] object-contain drop-shadow-lg"
        />
      </div>
      <div className="flex items-center gap-4">
        <Button variant="ghost" size="icon" className={iconButton} aria-label="Notifications">
          <Bell style={iconSize} />
        </Button>
        <Button variant="ghost" size="icon" className={iconButton} aria-label="Settings" onClick={() => setSettingsOpen(true)}>
          <Settings style={iconSize} />
        </Button>
        <Button variant="ghost" size="icon" className={iconButton} aria-label="Account">
          <User style={iconSize} />
        </Button>
      </div>
      <SettingsModal openModal={settingsOpen} onOpenChange={setSettingsOpen} />
    </header>
  );
}
