// The status card, the settings dialog, the diagnostics window and the update toast in a real
// engine, over a fake back end that behaves like the real one.
// Usage: node e2e/settings-page-check.mjs DIST_DIR
import assert from "node:assert/strict";
import { openLauncherPage, runChecks } from "./harness.mjs";

const [distDir] = process.argv.slice(2);
if (!distDir) {
  console.error("usage: settings-page-check.mjs DIST_DIR");
  process.exit(2);
}

const INSTALLED = { install_path: "/games/pelrune", server_type: "live", complete: true };

/**
 * Runs in the page. The test server lacks one file until it is downloaded, the live server the
 * files of `scenario.damagedLive`; each server's status is its entry in `scenario.statuses`, and
 * a server without one cannot be reached. With
 * `scenario.holdFirstVerify` the first verification answers only once the check calls
 * `window.__pageCheck.releaseVerify()`.
 * @param {any} target @param {any} bridge @param {Record<string, unknown>} answers
 * @param {{ state: any, report: string, launcherManifest: string, damagedLive: string[], holdFirstVerify: boolean,
 *   statuses: Record<string, unknown> }} scenario
 */
function installScriptedBackend(target, bridge, answers, scenario) {
  let state = scenario.state;
  /** @type {() => void} */
  let releaseVerify = () => {};
  const verifyHeld = scenario.holdFirstVerify
    ? new Promise((resolve) => (releaseVerify = () => resolve(undefined)))
    : Promise.resolve();
  /** @type {Record<string, Set<string>>} */
  const missing = { test: new Set(["data/test-only.pak"]), live: new Set(scenario.damagedLive) };
  Object.assign(answers, {
    "plugin:app|version": "0.1.110",
    get_download_state: () => state,
    debug_read_state: () => JSON.stringify(state),
    cancel_verification: null,
    ensure_server_config: null,
    fetch_launcher_manifest: scenario.launcherManifest,
    open_url_in_browser: null,
    debug_manifest_access: scenario.report,
    /** @param {{ serverType: string }} args */
    fetch_server_status({ serverType }) {
      if (!(serverType in scenario.statuses)) throw "Failed to fetch server status: connection refused";
      return JSON.stringify(scenario.statuses[serverType]);
    },
    /** @param {{ installPath: string, serverType: string }} args */
    update_server_config({ installPath, serverType }) {
      state = { ...state, install_path: installPath, server_type: serverType };
      return null;
    },
    /** @param {{ serverType: string }} args */
    async verify_files_for_specific_server({ serverType }) {
      await verifyHeld;
      return [...(missing[serverType] ?? [])];
    },
    /** @param {{ files: string[] | null, serverType: string }} args */
    start_download_for_specific_server({ files, serverType }) {
      for (const file of files ?? []) missing[serverType]?.delete(file);
      return null;
    },
  });
  target.__pageCheck = { calls: bridge.calls, releaseVerify };
}

async function openScriptedPage(browser, url, scenario) {
  const opened = await openLauncherPage(browser, { platform: "linux" }, { backend: installScriptedBackend, scenario });
  await opened.page.goto(`${url}/`);
  return opened;
}

const commandsCalled = (page) =>
  page.evaluate(() => window.__pageCheck.calls.map(({ cmd, args }) => [cmd, args]));

async function openSettings(page) {
  await page.locator("header").getByRole("button", { name: "Settings" }).click();
  await page.locator("#server").waitFor();
}

const quietScenario = {
  state: INSTALLED,
  report: "",
  launcherManifest: JSON.stringify({ files: [] }),
  damagedLive: [],
  holdFirstVerify: false,
  statuses: { live: { status: "offline" }, test: { status: "online", connected: 420, uptime: 7260 } },
};

const newerLauncher = JSON.stringify({
  baseUrl: "http://127.0.0.1:9/launcher/",
  files: [
    { path: "PelruneLauncher_0.1.111_x64-setup.exe" },
    { path: "pelrune-launcher-0.1.111.AppImage" },
    { path: "notes.txt" },
  ],
});

const checks = [
  async function switchingToTestVerifiesDownloadsAndShowsItsStatus(browser, url) {
    const { page, problems } = await openScriptedPage(browser, url, quietScenario);
    await page.getByRole("heading", { name: "Live Server: Offline" }).waitFor();
    await openSettings(page);
    // WebKit rounds a select's corners by default, even without its native look; the field is square.
    await page.addStyleTag({ content: ":where(select) { border-radius: 5px; }" });
    const look = await page.locator("#server").evaluate((select) => {
      const style = getComputedStyle(select);
      return { radius: style.borderRadius, appearance: style.appearance };
    });
    assert.deepEqual(look, { radius: "0px", appearance: "none" });
    await page.locator("#server").selectOption("test");

    await page.getByRole("heading", { name: "Test Server: Online" }).waitFor();
    await page.getByText("420 Players Online").waitFor();
    // The toast kit also announces the text to screen readers: two nodes.
    await page.getByText("Successfully switched to test server and downloaded required files.").first().waitFor();

    const switching = (await commandsCalled(page)).filter(([cmd, args]) =>
      ["update_server_config", "cancel_verification", "start_download_for_specific_server"].includes(cmd) ||
      (cmd === "verify_files_for_specific_server" && args.serverType === "test"));
    assert.deepEqual(switching.slice(0, 4), [
      ["update_server_config", { installPath: "/games/pelrune", serverType: "test" }],
      ["verify_files_for_specific_server", { installPath: null, serverType: "test" }],
      ["cancel_verification", {}],
      ["start_download_for_specific_server", { installPath: "/games/pelrune", files: ["data/test-only.pak"], serverType: "test" }],
    ]);
    assert.deepEqual(problems, []);
  },

  async function aSwitchToAnUnreachableServerShowsItOfflineWithoutTheOldFigures(browser, url) {
    const { page, problems } = await openScriptedPage(browser, url, {
      ...quietScenario,
      statuses: { live: { status: "online", connected: 1000, uptime: 90061 } },
    });
    await page.getByText("1000 Players Online").waitFor();
    await openSettings(page);
    await page.locator("#server").selectOption("test");
    await page.getByText("Successfully switched to test server and downloaded required files.").first().waitFor();
    await page.waitForFunction(
      () => window.__pageCheck.calls.filter(({ cmd, args }) => cmd === "fetch_server_status" && args.serverType === "test").length >= 3,
    );

    const card = page.locator(".glass-card", { has: page.getByRole("heading", { name: /Server:/ }) });
    const shown = await card.evaluate((element) => element.innerText);
    for (const line of ["Test Server: Offline", "0 Players Online", "0m", "Capacity: 0/2000"]) assert.ok(shown.includes(line), shown);
    assert.deepEqual(problems.filter((line) => !line.includes("Failed to fetch server status")), []);
  },

  async function aHostileReportShowsItsMarkupAsText(browser, url) {
    const report =
      "MANIFEST ACCESS DIAGNOSTIC REPORT\nServer Type: live\nHTTP Status: 502 Bad Gateway\n\n" +
      "ERROR: The server did not answer with a manifest.\n" +
      `Response preview: <script>window.__injected = "script"</script><img src=x onerror="window.__injected = 'img'">`;
    const { page, problems } = await openScriptedPage(browser, url, { ...quietScenario, report });
    await openSettings(page);
    const [popup] = await Promise.all([
      page.waitForEvent("popup"),
      page.getByRole("button", { name: "Test Manifest Access" }).click(),
    ]);
    await popup.waitForLoadState();

    const shown = await popup.evaluate(() => ({
      title: document.title,
      text: document.body.textContent,
      elements: [...document.body.querySelectorAll("*")].map((element) => element.tagName),
      injected: window.__injected ?? null,
      errorColour: getComputedStyle(document.querySelector(".error")).color,
      whiteSpace: getComputedStyle(document.body).whiteSpace,
    }));
    assert.deepEqual(shown, {
      title: "Manifest Diagnostics Report",
      text: report,
      elements: ["SPAN"],
      injected: null,
      errorColour: "rgb(248, 113, 113)",
      whiteSpace: "pre-wrap",
    });
    assert.equal(await page.evaluate(() => window.__injected ?? null), null);
    assert.deepEqual(problems, []);
  },

  async function theUpdateToastOpensTheJoinedUrl(browser, url) {
    // A first run: no install, so no start-up notice competes for the one toast.
    const { page, problems } = await openScriptedPage(browser, url, {
      ...quietScenario,
      state: null,
      launcherManifest: newerLauncher,
    });
    await page.getByText("New Launcher Version Available").first().waitFor();
    assert.equal(await page.locator("strong").textContent(), "0.1.111");
    await page.getByRole("button", { name: "Download here" }).click();
    await page.waitForFunction(() => window.__pageCheck.calls.some(({ cmd }) => cmd === "open_url_in_browser"));

    const opened = (await commandsCalled(page)).filter(([cmd]) => cmd === "open_url_in_browser");
    assert.deepEqual(opened, [["open_url_in_browser", { url: "http://127.0.0.1:9/launcher/pelrune-launcher-0.1.111.AppImage" }]]);
    assert.deepEqual(problems, []);
  },

  async function anUpdateToastPushedOutAtStartUpComesBackOnceReady(browser, url) {
    // One damaged file: the start-up notices follow the update toast closely and push it out.
    const { page, problems } = await openScriptedPage(browser, url, {
      ...quietScenario,
      launcherManifest: newerLauncher,
      damagedLive: ["data/a.pak"],
      holdFirstVerify: true,
    });
    const updateToasts = page.locator("li", { hasText: "New Launcher Version Available" });
    await updateToasts.waitFor();
    await page.evaluate(() => window.__pageCheck.releaseVerify());
    await page.locator("li", { hasText: "Downloading files..." }).waitFor();
    assert.equal(await updateToasts.count(), 0);

    await page.getByRole("button", { name: "Play", exact: true }).waitFor();
    await updateToasts.waitFor();
    assert.equal(await updateToasts.count(), 1);
    assert.deepEqual(problems, []);
  },
];

await runChecks(distDir, checks);
