import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred, inTurn, rejectWith } from "@/test/answers";
import { fakeEachTest } from "@/test/eachTest";
import type { installFakeBridge } from "@/test/fakeBridge";
import { ServerStatus } from "./ServerStatus";

const ONLINE = JSON.stringify({ status: "online", connected: 1000, uptime: 90061 });

let bridge: ReturnType<typeof installFakeBridge>;

/** Lets the answers and short waits run out; well short of the 30-second tick. */
const flush = () => act(() => vi.advanceTimersByTimeAsync(1_000));

const installBridge = fakeEachTest();

function renderCard(answers: Record<string, unknown>) {
  bridge = installBridge({ answers });
  return render(<ServerStatus />);
}

const callsOf = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd);
const statusRequests = () => callsOf("fetch_server_status").map((call) => call.args.serverType);
const title = () => screen.getByRole("heading", { level: 3 }).textContent;
const refreshButton = () => screen.getByRole("button", { name: "Refresh server status" }) as HTMLButtonElement;

function figures() {
  return {
    title: title(),
    players: screen.getByText(/Players Online$/).textContent,
    capacity: screen.getByText(/^Capacity:/).textContent,
    percent: screen.getByText(/%$/).textContent,
    bar: screen.getByTestId("capacity-fill").style.width,
  };
}

describe("ServerStatus", () => {
  it("reads as an offline live server before the first answer", () => {
    renderCard({ get_download_state: () => new Promise(() => {}), fetch_server_status: () => new Promise(() => {}) });
    expect(figures()).toEqual({
      title: "Live Server: Offline",
      players: "0 Players Online",
      capacity: "Capacity: 0/2000",
      percent: "0%",
      bar: "0%",
    });
    expect(screen.getByText("0m")).toBeTruthy();
    expect(screen.getByTestId("server-state-dot").className).toContain("bg-[#EF4444]");
  });

  it.each([
    ["an online test server", "test", ONLINE, "Test Server: Online", "1000 Players Online", "50%", "50%", "1d 1h 1m"],
    ["ONLINE over capacity", "development", JSON.stringify({ status: "ONLINE", connected: 2500, uptime: 172800 }),
      "Development Server: Online", "2500 Players Online", "125%", "100%", "2d"],
    ["a status of up", "live", JSON.stringify({ status: "up", connected: "  42abc" }),
      "Live Server: Offline", "42 Players Online", "2%", "2.1%", "0m"],
    ["a count that is no number", "live", JSON.stringify({ status: "online", connected: "many", uptime: "" }),
      "Live Server: Online", "0 Players Online", "0%", "0%", "0m"],
    ["an untrimmed server type", " test ", ONLINE, "Unknown Server: Online", "1000 Players Online", "50%", "50%", "1d 1h 1m"],
  ])("shows %s", async (_, serverType, body, expectedTitle, players, percent, bar, uptime) => {
    renderCard({ get_download_state: { install_path: "/g", server_type: serverType }, fetch_server_status: body });
    await flush();
    expect(figures()).toMatchObject({ title: expectedTitle, players, percent, bar });
    expect(screen.getByText(uptime)).toBeTruthy();
    // The stored type goes to the back end untrimmed.
    expect(statusRequests()).toContain(serverType);
  });

  it("asks for the install state three times, 100 ms apart, then settles on live", async () => {
    renderCard({ get_download_state: inTurn(null, { server_type: "  " }, rejectWith("no state")), fetch_server_status: ONLINE });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(callsOf("get_download_state")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(99));
    expect(callsOf("get_download_state")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(callsOf("get_download_state")).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(callsOf("get_download_state")).toHaveLength(3);
    await flush();
    expect(callsOf("get_download_state")).toHaveLength(3);
    expect(statusRequests()).toEqual(["live", "live"]);
    expect(title()).toBe("Live Server: Online");
    expect(console.error).toHaveBeenCalledWith("Failed to load server selection:", "no state");
  });

  it("asks again for the chosen server every 30 seconds, and stops when unmounted", async () => {
    const view = renderCard({ get_download_state: { server_type: "test" }, fetch_server_status: ONLINE });
    await act(() => vi.advanceTimersByTimeAsync(0));
    const atMount = statusRequests().length;
    await act(() => vi.advanceTimersByTimeAsync(29_999));
    expect(statusRequests()).toHaveLength(atMount);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(statusRequests().slice(atMount)).toEqual(["test", "test"]);
    // The tick never re-reads the install state.
    expect(callsOf("get_download_state")).toHaveLength(1);
    expect(title()).toBe("Test Server: Online");

    view.unmount();
    expect("refreshServerStatus" in window).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(statusRequests()).toHaveLength(atMount + 2);
  });

  it.each([
    ["the command fails", rejectWith("Failed to fetch server status: connection refused")],
    ["the answer is an error page", "<html><body>502 Bad Gateway</body></html>"],
  ])("keeps the last good figures when %s", async (_, failure) => {
    renderCard({ get_download_state: { server_type: "live" }, fetch_server_status: inTurn(ONLINE, failure) });
    await flush();
    expect(title()).toBe("Live Server: Online");
    const before = callsOf("fetch_server_status").length;

    fireEvent.click(refreshButton());
    await act(() => vi.advanceTimersByTimeAsync(0));

    expect(callsOf("fetch_server_status")).toHaveLength(before + 1);
    expect(figures()).toMatchObject({ title: "Live Server: Online", players: "1000 Players Online" });
    expect(console.error).toHaveBeenCalledWith("Failed to fetch server status:", expect.anything());
    expect(refreshButton().disabled).toBe(false);
  });

  it("drops an answer for a server that is no longer chosen, and stays loading until every request is answered", async () => {
    const live = deferred<string>();
    const test = deferred<string>();
    renderCard({
      get_download_state: { server_type: "test" },
      fetch_server_status: (args: { serverType: string }) => (args.serverType === "live" ? live.answer() : test.answer()),
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(statusRequests()).toEqual(["live", "test", "test"]);
    expect(refreshButton().disabled).toBe(true);

    await act(async () => test.resolve(JSON.stringify({ status: "online", connected: 7 })));
    // The live request is still out.
    expect(refreshButton().disabled).toBe(true);
    await act(async () => live.resolve(JSON.stringify({ status: "offline", connected: 1999 })));

    expect(figures()).toMatchObject({ title: "Test Server: Online", players: "7 Players Online" });
    expect(refreshButton().disabled).toBe(false);
  });

  describe("after a change of server type", () => {
    const TEST_ONLINE = JSON.stringify({ status: "online", connected: 40, uptime: 120 });
    const NO_FIGURES = { players: "0 Players Online", capacity: "Capacity: 0/2000", percent: "0%", bar: "0%" };
    const refused = rejectWith("Failed to fetch server status: connection refused");
    let chosen: string;

    /** Starts on live; each server answers from its own outcomes, in turn. */
    async function renderSwitchable(outcomes: Record<string, () => Promise<unknown>>) {
      chosen = "live";
      renderCard({
        get_download_state: () => ({ server_type: chosen }),
        fetch_server_status: (args: { serverType: string }) => outcomes[args.serverType](),
      });
      await flush();
      expect(title()).toBe("Live Server: Online");
    }

    /** As the settings dialog does after storing a new server type. */
    function switchTo(type: string) {
      chosen = type;
      act(() => void window.refreshServerStatus?.());
    }

    it.each([
      ["the new server's first request fails", { test: inTurn(refused) }, ["test"], { title: "Test Server: Offline", ...NO_FIGURES }],
      ["the new server answers an error page", { test: inTurn("<html>502 Bad Gateway</html>") }, ["test"],
        { title: "Test Server: Offline", ...NO_FIGURES }],
      ["the first server fails once chosen again", { live: inTurn(ONLINE, ONLINE, refused), test: inTurn(TEST_ONLINE) },
        ["test", "live"], { title: "Live Server: Offline", ...NO_FIGURES }],
      ["a later request for the new server fails", { test: inTurn(TEST_ONLINE, TEST_ONLINE, refused) }, ["test", "refresh"],
        { title: "Test Server: Online", players: "40 Players Online", percent: "2%", bar: "2%" }],
    ])("shows only the chosen server's figures when %s", async (_, outcomes, steps, expected) => {
      await renderSwitchable({ live: inTurn(ONLINE), ...outcomes });
      for (const step of steps) {
        if (step === "refresh") fireEvent.click(refreshButton());
        else switchTo(step);
        await flush();
      }
      expect(figures()).toMatchObject(expected);
    });

    it("drops the old server's late answer and waits for the new one's", async () => {
      const lateLive = deferred<string>();
      const test = deferred<string>();
      await renderSwitchable({ live: inTurn(ONLINE, ONLINE, lateLive.answer()), test: test.answer });
      fireEvent.click(refreshButton());
      switchTo("test");
      await flush();
      expect(figures()).toMatchObject({ title: "Test Server: Offline", ...NO_FIGURES });

      await act(async () => lateLive.resolve(JSON.stringify({ status: "online", connected: 1999 })));
      expect(figures()).toMatchObject({ title: "Test Server: Offline", ...NO_FIGURES });

      await act(async () => test.resolve(TEST_ONLINE));
      expect(figures()).toMatchObject({ title: "Test Server: Online", players: "40 Players Online" });
    });
  });

  it("re-reads the server type 100 ms after the hook is called, then the status", async () => {
    renderCard({
      get_download_state: inTurn({ server_type: "live" }, { server_type: "development" }),
      fetch_server_status: (args: { serverType: string }) =>
        JSON.stringify({ status: args.serverType === "development" ? "online" : "offline" }),
    });
    await flush();
    expect(title()).toBe("Live Server: Offline");

    let done = false;
    act(() => void Promise.resolve(window.refreshServerStatus?.()).then(() => (done = true)));
    await act(() => vi.advanceTimersByTimeAsync(99));
    expect(callsOf("get_download_state")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(callsOf("get_download_state")).toHaveLength(2);
    await flush();

    expect(done).toBe(true);
    expect(title()).toBe("Development Server: Online");
    expect(statusRequests().slice(-2)).toEqual(["development", "development"]);
  });
});
