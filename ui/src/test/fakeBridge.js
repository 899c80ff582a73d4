// @ts-check
// A stand-in for the launcher window's side of the bridge: the IPC object with `invoke` and
// `transformCallback`, the platform object, and the event registry behind "plugin:event|listen".
// It captures nothing from outside its body, so a page check can inject its source text as is.

/**
 * @typedef {(args: any, builtIn: (args: any) => unknown) => unknown} Answer
 *   Called with the call's arguments and the built-in behaviour (for the event commands);
 *   its return value (or promise) answers the call, a throw rejects it.
 * @typedef {{ platform?: string, answers?: Record<string, unknown> }} FakeBridgeSetup
 *   `answers`: per command, a value to resolve with or an Answer. Unknown commands reject like
 *   the real window does. Without `platform` the platform object is missing.
 * @typedef {{ cmd: string, args: any, options: unknown }} RecordedCall
 */

/**
 * @param {any} target the window to install into
 * @param {FakeBridgeSetup} setup
 */
export function installFakeBridge(target, setup) {
  /** @type {Map<number, { callback: (value: unknown) => void, once: boolean }>} */
  const callbacks = new Map();
  /** @type {Map<number, { event: string, handler: number }>} */
  const listeners = new Map();
  /** @type {RecordedCall[]} */
  const calls = [];
  let nextCallbackId = 1;
  let nextEventId = 1;
  const answers = setup.answers ?? {};

  /** @type {Record<string, (args: any) => unknown>} */
  const builtIns = {
    "plugin:event|listen": (args) => {
      const eventId = nextEventId++;
      listeners.set(eventId, { event: args.event, handler: args.handler });
      return eventId;
    },
    "plugin:event|unlisten": (args) => {
      listeners.delete(args.eventId);
      return null;
    },
  };

  /** @param {string} cmd @param {any} args */
  function answer(cmd, args) {
    const builtIn = builtIns[cmd] ?? (() => Promise.reject(`Command ${cmd} not found`));
    if (!(cmd in answers)) return builtIn(args);
    const given = answers[cmd];
    return typeof given === "function" ? given(args, builtIn) : given;
  }

  target.__LAUNCHER_IPC__ = {
    /** @param {string} cmd @param {any} args @param {unknown} options */
    invoke(cmd, args, options) {
      calls.push({ cmd, args, options });
      return new Promise((resolve) => resolve(answer(cmd, args)));
    },
    /** @param {(value: unknown) => void} callback @param {boolean} once */
    transformCallback(callback, once) {
      const id = nextCallbackId++;
      callbacks.set(id, { callback, once });
      return id;
    },
  };
  if (setup.platform !== undefined) target.__LAUNCHER_OS__ = { platform: setup.platform };

  return {
    calls,
    /** Delivers an event to every listener of that name, as the window does. @param {string} event @param {unknown} payload */
    emit(event, payload) {
      for (const [id, listener] of [...listeners]) {
        if (listener.event !== event) continue;
        const entry = callbacks.get(listener.handler);
        if (!entry) continue;
        if (entry.once) callbacks.delete(listener.handler);
        entry.callback({ event, payload, id });
      }
    },
    listenerCount: () => listeners.size,
    remove() {
      delete target.__LAUNCHER_IPC__;
      delete target.__LAUNCHER_OS__;
    },
  };
}
