import { DollarSign, MessageCircle, RefreshCw, Users, Wifi } from "lucide-react";
import { FaFacebook, FaGithub, FaTwitter } from "react-icons/fa";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from "@/components/ui/card";
import { Separator } from "@/components/ui/separator";
import { cn } from "@/lib/utils";
import { serverDisplayName } from "@/lib/serverTypes";
import { SERVER_CAPACITY, statusFigures } from "./serverStatus/figures";
import { useServerStatus } from "./serverStatus/useServerStatus";

const footerHeading = "mb-2 text-sm font-medium text-gray-400";
const socialButton = "h-8 w-8 rounded-full bg-gray-800 hover:bg-launcher-purple/80";
// The footer's links have no targets yet.
const SOCIAL_LINKS = [
  { label: "Facebook", Icon: FaFacebook },
  { label: "Twitter", Icon: FaTwitter },
  { label: "Chat", Icon: MessageCircle },
  { label: "GitHub", Icon: FaGithub },
];

/** The chosen game server's state, players against capacity and uptime. */
export function ServerStatus() {
  const { status, serverType, loading, refresh } = useServerStatus();
  const { online, players, uptime, percent, barWidth } = statusFigures(status);

  return (
    <Card className="glass-card h-full overflow-hidden">
      <CardHeader className="pb-2">
        <CardTitle className="flex items-center gap-2 text-white">
          <span
            data-testid="server-state-dot"
            className={cn("animate-pulse-slow h-2 w-2 rounded-full", online ? "bg-[#22C55E]" : "bg-[#EF4444]")}
          />
          {serverDisplayName(serverType)}: {online ? "Online" : "Offline"}
        </CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-4 p-4">
        <div className="grid grid-cols-2 gap-4 text-sm text-gray-300">
          <div className="flex items-center gap-2">
            <Users size={18} className="text-launcher-purple" />
            <span>{players} Players Online</span>
          </div>
          <div className="flex items-center gap-2">
            <Wifi size={18} className="text-[#22C55E]" />
            <span>{uptime}</span>
            <Button
              variant="ghost"
              size="icon"
              className="ml-2 h-6 w-6 rounded-full hover:bg-launcher-purple/80"
              aria-label="Refresh server status"
              disabled={loading}
              onClick={refresh}
            >
              <RefreshCw style={{ width: 14, height: 14 }} className={cn(loading && "animate-spin")} />
            </Button>
          </div>
        </div>
        <div className="h-2 overflow-hidden rounded-full bg-gray-700">
          <div data-testid="capacity-fill" className="h-full bg-launcher-purple" style={{ width: `${barWidth}%` }} />
        </div>
        <div className="flex justify-between text-xs text-gray-400">
          <span>
            Capacity: {players}/{SERVER_CAPACITY}
          </span>
          <span>{percent}%</span>
        </div>
      </CardContent>
      <CardFooter className="flex flex-col gap-4 p-4 pt-0">
        <Separator className="bg-gray-700" />
        <div className="w-full">
          <h4 className={footerHeading}>Connect With Us</h4>
          <div className="flex justify-center gap-2">
            {SOCIAL_LINKS.map(({ label, Icon }) => (
              <Button key={label} variant="ghost" size="icon" className={socialButton} aria-label={label}>
                <Icon style={{ width: 14, height: 14 }} />
              </Button>
            ))}
          </div>
        </div>
        <div className="w-full">
          <h4 className={footerHeading}>Support The Game</h4>
          <Button
            variant="outline"
            size="sm"
            className="h-8 w-full border-gray-700 bg-gray-800 hover:bg-launcher-purple"
          >
            <DollarSign style={{ width: 14, height: 14 }} className="mr-1" />
            Donate
          </Button>
        </div>
      </CardFooter>
    </Card>
  );
}
