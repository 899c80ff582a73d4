import { invoke, transformCallback } from "./invoke";

export interface BridgeEvent<T> {
  event: string;
  payload: T;
  id: number;
}

export type ListenTarget = { kind: "Any" } | { kind: "AnyLabel"; label: string } | Record<string, unknown>;

export interface ListenOptions {
  target?: string | ListenTarget | null;
}

export type UnlistenFn = () => Promise<void>;

function resolveTarget(target: ListenOptions["target"]): ListenTarget {
  if (typeof target === "string") return { kind: "AnyLabel", label: target };
  return target ?? { kind: "Any" };
}

/** Subscribes `handler` to an event sent to the window; resolves to the function that ends the subscription. */
export async function listen<T>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
  options?: ListenOptions,
): Promise<UnlistenFn> {
  const target = resolveTarget(options?.target);
  const handlerId = transformCallback(handler);
  const eventId = await invoke<number>("plugin:event|listen", { event, target, handler: handlerId });
  return async () => {
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

/**
 * For effect clean-ups: ends the subscription as soon as it has been answered, so a component
 * that unmounts before the answer arrives still unsubscribes. A refused subscription has nothing to end.
 */
export function unlistenWhenReady(subscription: Promise<UnlistenFn>): () => Promise<void> {
  return () =>
    subscription.then(
      (unlisten) => unlisten(),
      () => undefined,
    );
}
