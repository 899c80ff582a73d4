/** A failed call's rejection as text: the back end rejects with its error text; nothing gives "". */
export function errorText(reason: unknown): string {
  if (reason === undefined || reason === null) return "";
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/** Whether a failed verification's text says it was cancelled (to start a download, say). */
export function isVerificationCancelled(text: string): boolean {
  return text.includes("Verification cancelled");
}
