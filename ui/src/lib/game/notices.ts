import { toast } from "@/hooks/use-toast";
import { summarizeFiles } from "./fileSummary";

// Toasts that more than one screen shows in the same words.

/** A download that failed; it stays longer than most toasts. */
export function showDownloadError(description: string): void {
  toast({ title: "Download Error", description, variant: "destructive", duration: 10_000 });
}

/** Files still wrong after the last repair round. */
export function showRepairFailed(mismatched: string[]): void {
  toast({
    title: "Repair Failed",
    description:
      `Some files could not be repaired after retry. Files still mismatched: ${summarizeFiles(mismatched)}. ` +
      "Please try verifying again or check your internet connection.",
    variant: "destructive",
    duration: 15_000,
  });
}
