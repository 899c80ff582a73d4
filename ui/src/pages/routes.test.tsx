import { act, render, screen } from "@testing-library/react";
import { MemoryRouter, useNavigate, type NavigateFunction } from "react-router-dom";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "@/test/fakeBridge";
import { AppRoutes } from "@/routes";

const NOT_FOUND_LOG = "404 Error: User attempted to access non-existent route:";

let navigate: NavigateFunction;
function CaptureNavigate() {
  navigate = useNavigate();
  return null;
}

function renderAt(path: string) {
  const bridge = installFakeBridge(window, { answers: { "plugin:app|version": "0.1.110", get_download_state: null } });
  const log = vi.spyOn(console, "error").mockImplementation(() => {});
  render(
    <MemoryRouter initialEntries={[path]}>
      <CaptureNavigate />
      <AppRoutes />
    </MemoryRouter>,
  );
  return { bridge, notFoundLogs: () => log.mock.calls.filter(([first]) => first === NOT_FOUND_LOG) };
}

let bridge: ReturnType<typeof installFakeBridge> | undefined;
afterEach(() => bridge?.remove());

describe("routes", () => {
  it("shows the dashboard at / and logs nothing", async () => {
    const page = renderAt("/");
    bridge = page.bridge;
    expect(await screen.findByText("Launcher Version: 0.1.110")).toBeTruthy();
    expect(page.notFoundLogs()).toEqual([]);
  });

  it("shows the not-found page for other paths and logs once per path", () => {
    const page = renderAt("/settings");
    bridge = page.bridge;
    expect(screen.getByRole("heading", { name: "404" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Return to Home" }).getAttribute("href")).toBe("/");
    expect(page.notFoundLogs()).toEqual([[NOT_FOUND_LOG, "/settings"]]);

    act(() => navigate("/assets/missing.js"));
    expect(page.notFoundLogs()).toEqual([
      [NOT_FOUND_LOG, "/settings"],
      [NOT_FOUND_LOG, "/assets/missing.js"],
    ]);
  });
});
