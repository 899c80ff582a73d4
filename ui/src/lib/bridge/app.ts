// Loaded on demand (its own chunk); takes `invoke` from the main module so both share one bridge client.
import { invoke } from "./invoke";

export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
