/** Resolves after `ms` milliseconds; the page's waits are timers, never blocking. */
export function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
