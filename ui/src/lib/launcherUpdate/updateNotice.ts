import { subscribeToToasts, toast, type Toast, type ToastState } from "@/hooks/use-toast";

// Only one toast shows at a time, and the start-up check raises its own within milliseconds of the
// update check's, so the update notice can be pushed off screen before the player has read it.

export interface UpdateNotice {
  /** Shows the notice; later calls change nothing, so at most one is ever open. */
  show(notice: Toast): void;
  /** The start-up work has ended (ready or failed): a notice lost so far may come back. */
  startupDone(): void;
  /** Stops for good: nothing is shown or shown again afterwards. */
  dispose(): void;
}

/**
 * Keeps the update notice from being lost: one pushed out by another toast while still open is
 * shown again once the start-up work has ended and no other toast is open (so that it pushes out
 * nothing in turn). One the player closed, or that ran its full time, is not shown again.
 */
export function createUpdateNotice(): UpdateNotice {
  let notice: Toast | undefined;
  // "opening": `toast` is adding it; "lost": pushed out while open; "done": seen, or disposed.
  let phase: "unshown" | "opening" | "open" | "lost" | "done" = "unshown";
  let openId = "";
  let startupEnded = false;
  let toasts: ToastState = { toasts: [] };
  let unsubscribe = () => {};

  const open = () => {
    phase = "opening";
    openId = toast(notice!).id;
    phase = "open";
  };

  const showAgainIfFree = () => {
    if (phase === "lost" && startupEnded && toasts.toasts.every((entry) => !entry.open)) open();
  };

  const follow = (state: ToastState) => {
    toasts = state;
    if (phase === "open") {
      const entry = state.toasts.find(({ id }) => id === openId);
      if (!entry) phase = "lost";
      else if (!entry.open) {
        // Closed by the player or by its own time: it has been seen.
        dispose();
        return;
      }
    }
    showAgainIfFree();
  };

  const dispose = () => {
    phase = "done";
    unsubscribe();
  };

  return {
    show(shown) {
      if (phase !== "unshown") return;
      notice = shown;
      unsubscribe = subscribeToToasts(follow);
      open();
    },
    startupDone() {
      startupEnded = true;
      showAgainIfFree();
    },
    dispose,
  };
}
