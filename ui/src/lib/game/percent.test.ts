import { describe, expect, it } from "vitest";
import { percentOf } from "./percent";

describe("percentOf", () => {
  it.each([
    [1, 4, 25],
    [1, 3, 100 / 3],
    [0, 0, 0],
    [5, 0, 0],
    [300, 200, 100],
    [-1, 10, 0],
    [Number.NaN, 10, 0],
  ])("%d of %d is %d", (part, total, expected) => {
    expect(percentOf(part, total)).toBeCloseTo(expected);
  });
});
