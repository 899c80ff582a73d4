import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useWindowHook } from "./windowHooks";

function Owner({ onRefresh }: { onRefresh: () => void }) {
  useWindowHook("refreshServerStatus", onRefresh);
  return null;
}

describe("useWindowHook", () => {
  it("publishes the owner's latest function while it is mounted and removes it on unmount", () => {
    const first = vi.fn();
    const latest = vi.fn();
    const { rerender, unmount } = render(<Owner onRefresh={first} />);
    rerender(<Owner onRefresh={latest} />);

    window.refreshServerStatus?.();
    expect(first).not.toHaveBeenCalled();
    expect(latest).toHaveBeenCalledTimes(1);

    unmount();
    expect("refreshServerStatus" in window).toBe(false);
  });

  it("leaves a newer owner's hook in place when an older owner unmounts", () => {
    const older = render(<Owner onRefresh={vi.fn()} />);
    const newerRefresh = vi.fn();
    render(<Owner onRefresh={newerRefresh} />);

    older.unmount();
    window.refreshServerStatus?.();
    expect(newerRefresh).toHaveBeenCalledTimes(1);
  });
});
