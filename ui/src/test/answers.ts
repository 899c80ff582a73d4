// Scripted answers for the fake bridge: each call of a command takes the next outcome.

const failure = Symbol("failure");

export interface Failure {
  [failure]: unknown;
}

/** An outcome that rejects the call with `reason` (the back end's error text). */
export function rejectWith(reason: unknown): Failure {
  return { [failure]: reason };
}

function isFailure(outcome: unknown): outcome is Failure {
  return typeof outcome === "object" && outcome !== null && failure in outcome;
}

/** Answers the calls in turn with `outcomes`; calls beyond the last repeat the last one. */
export function inTurn(...outcomes: unknown[]): () => Promise<unknown> {
  let next = 0;
  return async () => {
    const outcome = outcomes[Math.min(next++, outcomes.length - 1)];
    if (isFailure(outcome)) throw outcome[failure];
    return outcome;
  };
}

/** An answer that waits until the test settles it. */
export function deferred<T = unknown>() {
  let settle: (value: T | Promise<T>) => void = () => {};
  const promise = new Promise<T>((resolve) => (settle = resolve));
  return {
    answer: () => promise,
    resolve: (value: T) => settle(value),
    reject: (reason: unknown) => settle(Promise.reject(reason)),
  };
}

/** A call that never answers, for commands a test does not look at. */
export const never = () => new Promise(() => {});
