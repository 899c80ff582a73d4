import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

// The store lives at module level; every test gets a fresh one.
let store: typeof import("./use-toast");

beforeEach(async () => {
  vi.useFakeTimers();
  vi.resetModules();
  store = await import("./use-toast");
});

function visibleToasts() {
  const { result } = renderHook(() => store.useToast());
  return result;
}

describe("toast store", () => {
  it("keeps one toast: a new one replaces the one on screen; ids count up from 1", () => {
    const state = visibleToasts();
    let first!: ReturnType<typeof store.toast>;
    let second!: ReturnType<typeof store.toast>;
    act(() => {
      first = store.toast({ title: "Verifying files..." });
      second = store.toast({ title: "Download Error", variant: "destructive" });
    });
    expect([first.id, second.id]).toEqual(["1", "2"]);
    expect(state.current.toasts).toEqual([expect.objectContaining({ id: "2", title: "Download Error", open: true })]);

    act(() => {
      first.dismiss();
      first.update({ title: "changed" });
    });
    expect(state.current.toasts).toEqual([expect.objectContaining({ id: "2", title: "Download Error", open: true })]);
  });

  it("closes on dismiss and drops the entry 1,000,000 ms after the first of two dismissals", () => {
    const state = visibleToasts();
    let handle!: ReturnType<typeof store.toast>;
    act(() => {
      handle = store.toast({ title: "Repair Failed" });
      handle.dismiss();
    });
    act(() => vi.advanceTimersByTime(400_000));
    act(() => handle.dismiss());
    expect(vi.getTimerCount()).toBe(1);
    expect(state.current.toasts).toEqual([expect.objectContaining({ id: "1", open: false })]);

    act(() => vi.advanceTimersByTime(599_999));
    expect(state.current.toasts).toHaveLength(1);
    act(() => vi.advanceTimersByTime(1));
    expect(state.current.toasts).toEqual([]);
  });

  it("updates a closed toast without reopening it", () => {
    const state = visibleToasts();
    act(() => {
      const handle = store.toast({ title: "Downloading" });
      handle.dismiss();
      handle.update({ title: "Downloaded" });
    });
    expect(state.current.toasts).toEqual([expect.objectContaining({ title: "Downloaded", open: false })]);
  });

  it("dismisses the toast when the primitive reports it closed", () => {
    const state = visibleToasts();
    act(() => {
      store.toast({ title: "Saved" });
    });
    act(() => state.current.toasts[0].onOpenChange?.(false));
    expect(state.current.toasts[0].open).toBe(false);
  });

  it("closes every toast when useToast's dismiss gets no id", () => {
    const state = visibleToasts();
    act(() => {
      store.toast({ title: "one" });
    });
    act(() => state.current.dismiss());
    expect(state.current.toasts.map((t) => t.open)).toEqual([false]);
    expect(vi.getTimerCount()).toBe(1);
  });
});
