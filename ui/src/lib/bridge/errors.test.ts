import { describe, expect, it, vi } from "vitest";
import { formatErrorText, normalizeError } from ".";

describe("normalizeError and formatErrorText", () => {
  const plainObject = { message: "Install folder is not writable" };

  it.each([
    ["an error text", "Executable not found at: C:/Games/Pelrune.exe", "Game launch",
      "Executable not found at: C:/Games/Pelrune.exe (Context: Game launch)"],
    ["an Error", new Error("Wine is missing"), "Wine configuration", "Wine is missing (Context: Wine configuration)"],
    ["an object with a message", plainObject, "Load game directory", "Install folder is not writable"],
    ["a number", 42, "Load game directory", "An unknown error occurred (Context: Load game directory)"],
    ["null", null, "Game launch", "An unknown error occurred (Context: Game launch)"],
  ])("turns %s into a readable text and logs it", (_, error, context, expected) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(formatErrorText(normalizeError(error, context))).toBe(expected);
    expect(log).toHaveBeenCalledWith(`Error in ${context}:`, error);
  });

  it("returns an object that has a message unchanged", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(normalizeError(plainObject, "Game launch")).toBe(plainObject);
  });

  it("shows the message alone when details are empty", () => {
    expect(formatErrorText({ message: "Disk full", details: "" })).toBe("Disk full");
  });
});
