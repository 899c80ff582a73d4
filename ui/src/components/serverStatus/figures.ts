// What the status card shows, derived from the status document the game server last answered.

export const SERVER_CAPACITY = 2000;

/**
 * Reads an integer the way the status server's numbers are meant: a number is truncated toward
 * zero, a text gives the integer at its start (after white space and a sign). NaN when there is none.
 */
export function readInteger(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? Math.trunc(value) : NaN;
  if (typeof value === "string") return parseInt(value, 10);
  return NaN;
}

/** Days, hours and minutes of an uptime in seconds, e.g. "1d 1h 1m"; "0m" when all are zero or unreadable. */
export function formatUptime(uptimeSeconds: unknown): string {
  const seconds = readInteger(uptimeSeconds);
  const parts = [
    [Math.floor(seconds / 86400), "d"],
    [Math.floor((seconds % 86400) / 3600), "h"],
    [Math.floor((seconds % 3600) / 60), "m"],
  ] as const;
  const shown = parts.filter(([amount]) => amount > 0).map(([amount, unit]) => `${amount}${unit}`);
  return shown.length > 0 ? shown.join(" ") : "0m";
}

export interface StatusFigures {
  online: boolean;
  players: number;
  uptime: string;
  /** Share of the capacity in percent, rounded, not capped. */
  percent: number;
  /** The bar's fill in percent, kept within the track. */
  barWidth: number;
}

function field(status: unknown, key: string): unknown {
  return typeof status === "object" && status !== null ? (status as Record<string, unknown>)[key] : undefined;
}

/** The card's figures; before any answer (or for a document that is not an object) the server shows offline with 0 players. */
export function statusFigures(status: unknown): StatusFigures {
  const state = field(status, "status");
  const connected = readInteger(field(status, "connected"));
  // A count that is not a number would show "NaN" everywhere: show 0 instead.
  const players = Number.isNaN(connected) ? 0 : connected;
  const share = (players / SERVER_CAPACITY) * 100;
  return {
    online: typeof state === "string" && state.toLowerCase() === "online",
    players,
    uptime: formatUptime(field(status, "uptime")),
    percent: Math.round(share),
    barWidth: Math.min(100, Math.max(0, share)),
  };
}
