import { describe, expect, it } from "vitest";
import { buildEndings, buildUrl, buildVersion, isNewer, isWebUrl, newestBuild } from "./newestBuild";

const WINDOWS = [".exe", ".msi"];

describe("buildEndings", () => {
  it.each([
    ["Win32", WINDOWS],
    ["Linux x86_64", [".AppImage", ".deb", ".rpm"]],
    ["linux aarch64", [".AppImage", ".deb", ".rpm"]],
    ["MacIntel", null],
    ["", null],
  ])("%j", (platform, expected) => {
    expect(buildEndings(platform)).toEqual(expected);
  });
});

describe("buildVersion", () => {
  it.each([
    ["setup_1.2.3_x64.exe", "1.2.3"],
    ["setup-1.2.3.msi", "1.2.3"],
    ["setup1.2.3.exe", null],
    ["PelruneLauncher_0.1.111_x64-setup.exe", "0.1.111"],
    ["builds/v_0.2.0_/launcher.exe", "0.2.0"],
    ["pelrune-launcher-0.1.111.AppImage", "0.1.111"],
    // The first pattern wins over the second wherever it is found.
    ["a-9.9.9.b_1.0.0_c.exe", "1.0.0"],
    ["setup_1.2_x64.exe", null],
  ])("%s carries %j", (path, expected) => {
    expect(buildVersion(path)).toBe(expected);
  });
});

describe("isNewer", () => {
  it.each([
    ["0.1.110", "0.1.99", true],
    ["0.1.99", "0.1.110", false],
    ["0.2.0", "0.1.110", true],
    ["1.0.0", "0.99.99", true],
    ["0.1.110", "0.1.110", false],
    ["0.1.111", "0.1.110", true],
  ])("%s newer than %s: %s", (version, than, expected) => {
    expect(isNewer(version, than)).toBe(expected);
  });
});

describe("newestBuild", () => {
  const entries = (...paths: unknown[]) => ({ files: paths.map((path) => ({ path })) });

  it.each([
    ["the running version is not newer", entries("setup_0.1.110_x64.exe"), WINDOWS, null],
    ["a newer build", entries("PelruneLauncher_0.1.111_x64-setup.exe", "pelrune-launcher-0.1.111.AppImage", "notes.txt"),
      WINDOWS, { path: "PelruneLauncher_0.1.111_x64-setup.exe", version: "0.1.111" }],
    ["the Linux build on Linux", entries("PelruneLauncher_0.1.111_x64-setup.exe", "pelrune-launcher-0.1.111.AppImage"),
      [".AppImage", ".deb", ".rpm"], { path: "pelrune-launcher-0.1.111.AppImage", version: "0.1.111" }],
    ["the first of equal versions", entries("a_0.2.0_.exe", "b_0.2.0_.msi"), WINDOWS, { path: "a_0.2.0_.exe", version: "0.2.0" }],
    ["an older build then a newer one", entries("a_0.1.50_.exe", "b_0.1.120_.exe"), WINDOWS,
      { path: "b_0.1.120_.exe", version: "0.1.120" }],
    ["numeric order, not text order", entries("a_0.1.111_.exe", "b_0.1.99_.exe"), WINDOWS,
      { path: "a_0.1.111_.exe", version: "0.1.111" }],
    ["only older builds", entries("a_0.1.50_.exe", "b_0.0.9_.exe"), WINDOWS, null],
    ["an upper-case ending is no candidate", entries("setup_0.2.0_.EXE"), WINDOWS, null],
    ["another platform's build is no candidate", entries("launcher-0.2.0.AppImage"), WINDOWS, null],
    ["a build without a version is skipped", entries("setup.exe", "setup_0.2.0_.exe"), WINDOWS,
      { path: "setup_0.2.0_.exe", version: "0.2.0" }],
    ["a version in a folder counts", entries("releases/launcher_0.2.0_/setup.exe"), WINDOWS,
      { path: "releases/launcher_0.2.0_/setup.exe", version: "0.2.0" }],
    ["an empty list", entries(), WINDOWS, null],
    ["no files list", { baseUrl: "http://h/" }, WINDOWS, null],
    ["files that are not a list", { files: "setup_0.2.0_.exe" }, WINDOWS, null],
    ["not an object", "setup_0.2.0_.exe", WINDOWS, null],
    ["a path that is not text ends the check", entries("setup_0.2.0_.exe", 7, "setup_0.3.0_.exe"), WINDOWS, null],
    ["an entry that is not an object ends the check", { files: [null, { path: "setup_0.2.0_.exe" }] }, WINDOWS, null],
  ])("%s", (_, manifest, endings, expected) => {
    expect(newestBuild(manifest, "0.1.110", endings)).toEqual(expected);
  });
});

describe("buildUrl", () => {
  const DEFAULT = "http://updates.example:8080/launcher/";
  it.each([
    ["http://127.0.0.1:9/launcher/", "setup_0.2.0_.exe", "http://127.0.0.1:9/launcher/setup_0.2.0_.exe"],
    ["http://127.0.0.1:9/launcher", "setup_0.2.0_.exe", "http://127.0.0.1:9/launchersetup_0.2.0_.exe"],
    [undefined, "setup_0.2.0_.exe", `${DEFAULT}setup_0.2.0_.exe`],
    ["", "setup_0.2.0_.exe", `${DEFAULT}setup_0.2.0_.exe`],
    ["http://h/", "a b/ä#x.exe", "http://h/a b/ä#x.exe"],
  ])("%j + %s", (baseUrl, path, expected) => {
    expect(buildUrl(baseUrl, path, DEFAULT)).toBe(expected);
  });
});

describe("isWebUrl", () => {
  it.each([
    ["http://127.0.0.1:8080/launcher/setup.exe", true],
    ["https://example.org/a.msi", true],
    ["HTTP://example.org/a.msi", true],
    ["file:///etc/passwd", false],
    ["javascript:alert(1)", false],
    ["/usr/share/applications/evil.desktop", false],
    ["setup.exe", false],
    ["smb://host/share", false],
  ])("%s: %s", (url, expected) => {
    expect(isWebUrl(url)).toBe(expected);
  });
});
