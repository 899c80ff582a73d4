import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { subscribeToToasts, toast, type ToastState } from "@/hooks/use-toast";
import { clearToastLog, shownToasts } from "@/test/toastLog";
import { createUpdateNotice, type UpdateNotice } from "./updateNotice";

vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()));

const UPDATE = "New Launcher Version Available";

let notice: UpdateNotice;
let store: ToastState;
let stopWatching: () => void;

beforeEach(() => {
  clearToastLog();
  stopWatching = subscribeToToasts((state) => (store = state));
  notice = createUpdateNotice();
});
afterEach(() => {
  notice.dispose();
  stopWatching();
});

const shownTitles = () => shownToasts.map(({ title }) => title);
const openTitles = () => store.toasts.filter(({ open }) => open).map(({ title }) => title);
/** Closes the toast on screen as the primitive does: by its time, its close button, a swipe or Escape. */
const closeOnScreen = () => store.toasts[0].onOpenChange!(false);

describe("the update notice", () => {
  it("pushed out at start-up comes back once the start-up work has ended and no toast is open", () => {
    notice.show({ title: UPDATE });
    toast({ title: "Verifying files..." });
    toast({ title: "Downloading files..." });
    notice.startupDone();
    expect(openTitles()).toEqual(["Downloading files..."]);

    closeOnScreen();
    expect(openTitles()).toEqual([UPDATE]);
    // Pushed out again before its time is up: it comes back again.
    toast({ title: "Repair Successful" });
    closeOnScreen();
    expect(shownTitles()).toEqual([UPDATE, "Verifying files...", "Downloading files...", UPDATE, "Repair Successful", UPDATE]);
  });

  it("stays lost while the start-up work runs, even when the screen is free", () => {
    notice.show({ title: UPDATE });
    toast({ title: "Downloading files..." });
    closeOnScreen();
    expect(openTitles()).toEqual([]);
    notice.startupDone();
    expect(openTitles()).toEqual([UPDATE]);
  });

  it.each([
    ["closed by the player or by its time, before another toast came", () => closeOnScreen()],
    ["thrown away with the dashboard", () => notice.dispose()],
  ])("%s, is not shown again", (_, end) => {
    notice.show({ title: UPDATE });
    end();
    toast({ title: "Download Error" });
    notice.startupDone();
    closeOnScreen();
    expect(shownTitles()).toEqual([UPDATE, "Download Error"]);
    expect(openTitles()).toEqual([]);
  });

  it("is shown once however often it is asked for", () => {
    notice.show({ title: UPDATE });
    notice.show({ title: UPDATE });
    notice.startupDone();
    expect(shownTitles()).toEqual([UPDATE]);
  });
});
