import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { inTurn, rejectWith } from "@/test/answers";
import { installFakeBridge } from "@/test/fakeBridge";
import { clearToastLog, toastTuples } from "@/test/toastLog";
import { runManifestDiagnostics } from "./runManifestDiagnostics";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

const REPORT = "MANIFEST ACCESS DIAGNOSTIC REPORT\nSUCCESS: <b>fine</b>";
const FEATURES = "width=800,height=600,scrollbars=yes,resizable=yes";

let bridge: ReturnType<typeof installFakeBridge>;

beforeEach(() => {
  clearToastLog();
  for (const channel of ["log", "error"] as const) vi.spyOn(console, channel).mockImplementation(() => {});
});
afterEach(() => bridge.remove());

/** A window whose document records what the page writes into it. */
function fakeReportWindow() {
  const written: string[] = [];
  const document = { write: vi.fn((html: string) => written.push(html)), close: vi.fn() };
  return { window: { document } as unknown as Window, document, written };
}

describe("runManifestDiagnostics", () => {
  it("asks for the report first, then writes it escaped into one new window in one write", async () => {
    const report = fakeReportWindow();
    const open = vi.spyOn(window, "open").mockImplementation(() => {
      expect(bridge.calls).toHaveLength(1);
      return report.window;
    });
    bridge = installFakeBridge(window, { answers: { debug_manifest_access: REPORT } });

    await runManifestDiagnostics("test");

    expect(bridge.calls).toEqual([{ cmd: "debug_manifest_access", args: { serverType: "test" }, options: undefined }]);
    expect(open).toHaveBeenCalledWith("", "_blank", FEATURES);
    expect(report.written).toHaveLength(1);
    expect(report.written[0]).toContain('<span class="success">SUCCESS</span>: &lt;b&gt;fine&lt;/b&gt;');
    expect(report.document.close).toHaveBeenCalledTimes(1);
    expect(toastTuples()).toEqual([]);
  });

  it("asks about the live server when no server is chosen", async () => {
    vi.spyOn(window, "open").mockReturnValue(fakeReportWindow().window);
    bridge = installFakeBridge(window, { answers: { debug_manifest_access: REPORT } });
    await runManifestDiagnostics("");
    expect(bridge.calls[0].args).toEqual({ serverType: "live" });
  });

  it("logs the report and says so when no window opens", async () => {
    vi.spyOn(window, "open").mockReturnValue(null);
    bridge = installFakeBridge(window, { answers: { debug_manifest_access: REPORT } });
    await runManifestDiagnostics("live");
    expect(toastTuples()).toEqual([["Manifest Diagnostics", "Report generated. Check console for details."]]);
    expect(console.log).toHaveBeenCalledWith("MANIFEST DIAGNOSTICS REPORT:", REPORT);
  });

  const noWindow = (): Window | null => null;
  const blockedWindow = (): Window | null => {
    throw new Error("blocked");
  };

  it.each([
    ["the command fails", inTurn(rejectWith("NETWORK_ERROR: Cannot connect to manifest server.")), noWindow,
      "Failed to run diagnostics: NETWORK_ERROR: Cannot connect to manifest server."],
    ["the window cannot be written", REPORT, blockedWindow, "Failed to run diagnostics: blocked"],
  ])("shows a destructive toast when %s", async (_, answer, open, description) => {
    const opened = vi.spyOn(window, "open").mockImplementation(open);
    bridge = installFakeBridge(window, { answers: { debug_manifest_access: answer } });
    await runManifestDiagnostics("live");
    expect(toastTuples()).toEqual([["Diagnostics Error", description, "destructive"]]);
    expect(console.error).toHaveBeenCalledWith("Failed to run manifest diagnostics:", expect.anything());
    if (typeof answer !== "string") expect(opened).not.toHaveBeenCalled();
  });
});
