import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it.each([
    ["a later padding replaces an earlier one", ["px-2", "px-4"], "px-4"],
    ["a part does not replace the whole", ["p-4", "px-2"], "p-4 px-2"],
    ["own classes survive utilities", ["purple-gradient", "bg-transparent"], "purple-gradient bg-transparent"],
    ["falsy values are skipped, objects give their true keys", ["a", false, undefined, { b: true, c: false }], "a b"],
    ["the select chevron is an image, not a colour", ["bg-launcher-bg-dark bg-select-chevron"], "bg-launcher-bg-dark bg-select-chevron"],
    ["variants conflict only under the same prefix", ["hover:bg-secondary", "bg-card", "hover:bg-accent"], "bg-card hover:bg-accent"],
  ])("%s", (_, inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
