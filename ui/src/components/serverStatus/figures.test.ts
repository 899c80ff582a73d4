import { describe, expect, it } from "vitest";
import { serverDisplayName } from "@/lib/serverTypes";
import { formatUptime, readInteger, statusFigures } from "./figures";

describe("formatUptime", () => {
  it.each([
    [90061, "1d 1h 1m"],
    [3600, "1h"],
    [86460, "1d 1m"],
    [59, "0m"],
    [119, "1m"],
    [172800, "2d"],
    [0, "0m"],
    ["", "0m"],
    [undefined, "0m"],
    ["x", "0m"],
    ["  3700s", "1h 1m"],
    [3661.9, "1h 1m"],
    [-90061, "0m"],
  ])("%j gives %s", (uptime, expected) => {
    expect(formatUptime(uptime)).toBe(expected);
  });
});

describe("readInteger", () => {
  it.each([
    [1000, 1000],
    [3.9, 3],
    [-3.9, -3],
    ["  42abc", 42],
    ["-7", -7],
    ["abc", NaN],
    [null, NaN],
    [Infinity, NaN],
  ])("%j reads as %d", (value, expected) => {
    expect(readInteger(value)).toBe(expected);
  });
});

describe("statusFigures", () => {
  it.each([
    ["no answer yet", undefined, { online: false, players: 0, uptime: "0m", percent: 0, barWidth: 0 }],
    ["online, half full", { status: "online", connected: 1000, uptime: 90061 },
      { online: true, players: 1000, uptime: "1d 1h 1m", percent: 50, barWidth: 50 }],
    ["upper case ONLINE", { status: "ONLINE", connected: 0 }, { online: true, players: 0, uptime: "0m", percent: 0, barWidth: 0 }],
    ["Online", { status: "Online" }, { online: true, players: 0, uptime: "0m", percent: 0, barWidth: 0 }],
    ["up is not online", { status: "up", connected: 10 }, { online: false, players: 10, uptime: "0m", percent: 1, barWidth: 0.5 }],
    ["over capacity", { status: "online", connected: 2500 }, { online: true, players: 2500, uptime: "0m", percent: 125, barWidth: 100 }],
    ["halves round up", { connected: 30 }, { online: false, players: 30, uptime: "0m", percent: 2, barWidth: 1.5 }],
    ["a count in a text", { connected: "  42abc" }, { online: false, players: 42, uptime: "0m", percent: 2, barWidth: 2.1 }],
    ["a fractional count", { connected: 3.9 }, { online: false, players: 3, uptime: "0m", percent: 0, barWidth: 0.15 }],
    ["a count that is no number", { status: "online", connected: "many" },
      { online: true, players: 0, uptime: "0m", percent: 0, barWidth: 0 }],
    ["a status that is not text", { status: true, connected: 5 }, { online: false, players: 5, uptime: "0m", percent: 0, barWidth: 0.25 }],
    ["a list", [], { online: false, players: 0, uptime: "0m", percent: 0, barWidth: 0 }],
  ])("%s", (_, status, expected) => {
    expect(statusFigures(status)).toEqual(expected);
  });
});

describe("serverDisplayName", () => {
  it.each([
    ["live", "Live Server"],
    ["test", "Test Server"],
    ["development", "Development Server"],
    [" test ", "Unknown Server"],
    ["Live", "Unknown Server"],
    ["", "Unknown Server"],
  ])("%j is %s", (serverType, expected) => {
    expect(serverDisplayName(serverType)).toBe(expected);
  });
});
