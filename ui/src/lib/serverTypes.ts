// The three game servers a player can choose, in the order the settings list them.
export const SERVER_TYPES = [
  { value: "live", label: "Live Server" },
  { value: "test", label: "Test Server" },
  { value: "development", label: "Development Server" },
] as const;

/** The label of a server type; exact match, so an untrimmed or unknown type is "Unknown Server". */
export function serverDisplayName(serverType: string): string {
  return SERVER_TYPES.find((server) => server.value === serverType)?.label ?? "Unknown Server";
}
