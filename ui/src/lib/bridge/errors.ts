export interface NormalizedError {
  message: string;
  details?: string;
}

/** Logs an error of any kind and turns it into a message the page can show. Never throws. */
export function normalizeError(error: unknown, context: string): NormalizedError {
  console.error(`Error in ${context}:`, error);
  const details = `Context: ${context}`;
  if (error instanceof Error) return { message: error.message, details };
  if (typeof error === "object" && error !== null && "message" in error) return error as NormalizedError;
  if (typeof error === "string") return { message: error, details };
  return { message: "An unknown error occurred", details };
}

export function formatErrorText(error: NormalizedError): string {
  const message = String(error.message);
  return error.details ? `${message} (${error.details})` : message;
}
