/** `part` of `total` in percent, kept within 0 to 100; a total of 0 (or less) gives 0, never NaN. */
export function percentOf(part: number, total: number): number {
  const share = (part / total) * 100;
  if (!(total > 0) || Number.isNaN(share)) return 0;
  return Math.min(100, Math.max(0, share));
}
