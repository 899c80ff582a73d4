import { vi } from "vitest";
import type { Toast } from "@/hooks/use-toast";

// Records the toasts a test's components show, in order. Install it with
//   vi.mock("@/hooks/use-toast", () => import("@/test/toastLog").then((log) => log.mockToastModule()))

export interface ShownToast {
  title?: unknown;
  description?: unknown;
  variant?: unknown;
  duration?: unknown;
}

export const shownToasts: ShownToast[] = [];
/** Titles of the toasts dismissed through the handle `toast` returned. */
export const dismissedToasts: unknown[] = [];

export function clearToastLog() {
  shownToasts.length = 0;
  dismissedToasts.length = 0;
}

/** The toast as [title, description, variant, duration], trailing absent fields dropped. */
export function toastTuples() {
  return shownToasts.map(({ title, description, variant, duration }) => {
    const tuple = [title, description, variant, duration];
    while (tuple.length > 0 && tuple.at(-1) === undefined) tuple.pop();
    return tuple;
  });
}

export async function mockToastModule() {
  const actual = await vi.importActual<typeof import("@/hooks/use-toast")>("@/hooks/use-toast");
  return {
    ...actual,
    toast(props: Toast) {
      const { title, description, variant, duration } = props;
      shownToasts.push({ title, description, variant, duration });
      const handle = actual.toast(props);
      return {
        ...handle,
        dismiss: () => {
          dismissedToasts.push(title);
          handle.dismiss();
        },
      };
    },
  };
}
