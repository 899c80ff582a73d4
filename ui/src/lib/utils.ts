import { clsx, type ClassValue } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";

// Our own background image utility must not be mistaken for a background colour.
const twMerge = extendTailwindMerge({
  extend: { classGroups: { "bg-image": [{ bg: ["select-chevron"] }] } },
});

/** Joins class values and lets a later utility replace an earlier one that sets the same thing. */
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
