import { toast } from "@/hooks/use-toast";
import { invoke } from "@/lib/bridge";
import { errorText } from "@/lib/game/errorText";
import { buildReportDocument } from "./reportDocument";

const REPORT_WINDOW_FEATURES = "width=800,height=600,scrollbars=yes,resizable=yes";

/**
 * Shows the back end's manifest access report for `server` ("live" when empty) in a window of its
 * own; where the host opens no window, the report goes to the console. Never throws.
 */
export async function runManifestDiagnostics(server: string): Promise<void> {
  try {
    const report = await invoke<string>("debug_manifest_access", { serverType: server || "live" });
    // Opened only now that the report is here, not at the click.
    const reportWindow = window.open("", "_blank", REPORT_WINDOW_FEATURES);
    if (reportWindow) {
      reportWindow.document.write(buildReportDocument(report));
      reportWindow.document.close();
      return;
    }
    toast({ title: "Manifest Diagnostics", description: "Report generated. Check console for details." });
    console.log("MANIFEST DIAGNOSTICS REPORT:", report);
  } catch (error) {
    console.error("Failed to run manifest diagnostics:", error);
    toast({
      title: "Diagnostics Error",
      description: `Failed to run diagnostics: ${errorText(error)}`,
      variant: "destructive",
    });
  }
}
