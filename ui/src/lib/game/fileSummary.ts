/** The first three paths joined by ", ", then "..." when there are more. */
export function summarizeFiles(paths: string[]): string {
  return paths.slice(0, 3).join(", ") + (paths.length > 3 ? "..." : "");
}
