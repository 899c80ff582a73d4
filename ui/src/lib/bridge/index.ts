// The page's only way to the back end: commands, events, version, platform and error texts.
export type { InvokeArgs, InvokeOptions } from "./globals";
export { invoke, transformCallback } from "./invoke";
export { listen, unlistenWhenReady, type BridgeEvent, type ListenOptions, type UnlistenFn } from "./events";
export { getVersion } from "./version";
export { getPlatform, usePlatform, type PlatformState } from "./platform";
export { normalizeError, formatErrorText, type NormalizedError } from "./errors";
