// The dashboard's main road in a real engine, over a fake back end that behaves like the real
// one: a first run sets the game up through the wizard, and Play then starts it.
// Usage: node e2e/dashboard-page-check.mjs DIST_DIR SCREENSHOT.png
import assert from "node:assert/strict";
import { openLauncherPage, runChecks } from "./harness.mjs";

const [distDir, screenshotPath] = process.argv.slice(2);
if (!distDir || !screenshotPath) {
  console.error("usage: dashboard-page-check.mjs DIST_DIR SCREENSHOT.png");
  process.exit(2);
}

/**
 * Runs in the page. Two game files, nothing installed yet. The download of the first file stops
 * half-way until the check calls `window.__pageCheck.releaseDownload()`. The first
 * `scenario.failingDownloads` downloads fail at once with `scenario.failure`, before anything is
 * recorded.
 * @param {any} target @param {any} bridge @param {Record<string, unknown>} answers
 * @param {{ failingDownloads: number, failure: string }} scenario
 */
function installScriptedBackend(target, bridge, answers, scenario) {
  let failingDownloads = scenario.failingDownloads;
  const manifest = [
    { path: "data/a.pak", size: 300 },
    { path: "data/b.pak", size: 200 },
  ];
  const installed = new Set();
  /** @type {any} */
  let state = null;
  /** @type {() => void} */
  let releaseDownload = () => {};
  const downloadReleased = new Promise((resolve) => (releaseDownload = () => resolve(undefined)));
  const pause = (/** @type {number} */ ms) => new Promise((resolve) => setTimeout(resolve, ms));

  Object.assign(answers, {
    "plugin:app|version": "0.1.110",
    get_download_state: () => state,
    select_install_directory: "/games/pelrune",
    cancel_verification: null,
    /** @param {{ installPath: string, files: string[] | null, serverType: string }} args */
    async start_download_for_specific_server({ installPath, files, serverType }) {
      if (failingDownloads > 0) {
        failingDownloads--;
        bridge.emit("download-error", scenario.failure);
        throw scenario.failure;
      }
      const selected = manifest.filter((file) => (files === null ? !installed.has(file.path) : files.includes(file.path)));
      if (selected.length === 0) {
        bridge.emit("download-error", "No files to download");
        throw "No files to download";
      }
      state = { install_path: installPath, server_type: serverType, complete: false };
      for (const [index, file] of selected.entries()) {
        for (const bytes of [file.size / 2, file.size]) {
          bridge.emit("download-progress", {
            file_name: file.path,
            bytes_downloaded: bytes,
            total_bytes: file.size,
            current_file: index + 1,
            total_files: selected.length,
          });
          await (index === 0 && bytes < file.size ? downloadReleased : pause(20));
        }
        installed.add(file.path);
      }
      state = { ...state, complete: true };
      await pause(100);
      bridge.emit("download-complete", null);
      return null;
    },
    async verify_files_for_specific_server() {
      for (const [index, file] of manifest.entries()) {
        bridge.emit("verify-progress", { file_name: file.path, current_file: index + 1, total_files: manifest.length });
        await pause(20);
      }
      return manifest.filter((file) => !installed.has(file.path)).map((file) => file.path);
    },
    /** @param {{ installPath: string, serverType: string }} args */
    update_server_config({ installPath, serverType }) {
      state = { ...state, install_path: installPath, server_type: serverType };
      return null;
    },
    launch_exe: null,
    // The status card, the settings dialog and the update check ask too.
    fetch_server_status: JSON.stringify({ status: "online", connected: 12, uptime: 3600 }),
    debug_read_state: () => JSON.stringify(state),
    ensure_server_config: null,
    fetch_launcher_manifest: JSON.stringify({ files: [] }),
    reset_game_data() {
      state = null;
      installed.clear();
      return null;
    },
  });
  target.__pageCheck = { calls: bridge.calls, releaseDownload };
}

const commandsCalled = (page) =>
  page.evaluate(() => window.__pageCheck.calls.filter(({ cmd }) => !cmd.startsWith("plugin:")).map(({ cmd, args }) => [cmd, args]));

// The server answering 503.
const SERVER_DOWN = "Game server temporarily down\nTechnical details: HTTP 503 for data/a.pak";

async function openScriptedPage(browser, url, failingDownloads = 0, failure = SERVER_DOWN) {
  const opened = await openLauncherPage(
    browser,
    { platform: "linux" },
    { backend: installScriptedBackend, scenario: { failingDownloads, failure } },
  );
  await opened.page.goto(`${url}/`);
  await opened.page.getByText("Launcher Version: 0.1.110").waitFor();
  return opened;
}

const cardSetupButton = (page) => page.getByRole("button", { name: "Setup", exact: true });

/** From the card's Setup button through a fresh wizard to its first download. */
async function startSetup(page) {
  await cardSetupButton(page).click();
  await page.getByRole("heading", { name: "Confirm Ownership" }).waitFor();
  const box = page.getByLabel("I confirm that I own a legal copy of the game.");
  assert.equal(await box.isChecked(), false);
  await box.check();
  await page.getByRole("button", { name: "Next" }).click();
  assert.equal(await page.getByLabel("Select Installation Path").inputValue(), "");
  await page.getByRole("button", { name: "Browse..." }).click();
  await page.getByText("Selected directory: /games/pelrune", { exact: true }).waitFor();
  assert.equal(await page.getByLabel("Select Installation Path").inputValue(), "/games/pelrune");
  await page.getByRole("button", { name: "Next" }).click();
}

/** A click outside the panel closes the wizard. */
const closeWizard = (page) => page.mouse.click(10, 890);

async function firstRunSetUpThroughTheWizardThenPlay(browser, url) {
  const { page, problems } = await openScriptedPage(browser, url);
  await startSetup(page);

  await page.getByText("File 1 of 2", { exact: true }).waitFor();
  // The wizard and, behind it, the game card's progress row both follow the download.
  assert.equal(await page.getByText("50%", { exact: true }).count(), 2);
  const progressRow = page.getByText("Downloading: data/a.pak (1/2)", { exact: true });
  await progressRow.waitFor();
  // The row stands 0.5 rem below the card's buttons.
  const gap = await progressRow.evaluate((label) => {
    const row = label.parentElement.parentElement;
    return row.getBoundingClientRect().top - row.previousElementSibling.getBoundingClientRect().bottom;
  });
  assert.equal(gap, 8);
  await page.evaluate(() => window.__pageCheck.releaseDownload());
  await page.getByRole("heading", { name: "Finished" }).waitFor();
  await page.getByText("Setup Complete!", { exact: true }).waitFor();

  // Closed, the dashboard checks the new install again, once for the close and once for the
  // download's completion.
  await closeWizard(page);
  await page.waitForFunction(
    () => window.__pageCheck.calls.filter(({ cmd }) => cmd === "verify_files_for_specific_server").length === 3,
  );
  await page.getByRole("button", { name: "Play", exact: true }).click();
  await page.waitForFunction(() => window.__pageCheck.calls.some(({ cmd }) => cmd === "launch_exe"));

  const calls = await commandsCalled(page);
  const launching = calls.filter(([cmd]) => cmd === "update_server_config" || cmd === "launch_exe");
  assert.deepEqual(launching, [
    ["update_server_config", { installPath: "/games/pelrune", serverType: "live" }],
    ["launch_exe", { installPath: "/games/pelrune", exeName: "Pelrune.exe" }],
  ]);
  const wizardSteps = calls.map(([cmd]) => cmd).filter((cmd) => cmd !== "fetch_server_status");
  assert.deepEqual(
    wizardSteps.slice(wizardSteps.indexOf("select_install_directory"), wizardSteps.indexOf("select_install_directory") + 4),
    ["select_install_directory", "cancel_verification", "get_download_state", "start_download_for_specific_server"],
  );
  await page.screenshot({ path: screenshotPath });
  assert.deepEqual(problems, []);
}

async function afterAResetSetupStartsTheWizardOver(browser, url) {
  const { page, problems } = await openScriptedPage(browser, url);
  await startSetup(page);
  await page.evaluate(() => window.__pageCheck.releaseDownload());
  await page.getByRole("heading", { name: "Finished" }).waitFor();
  await closeWizard(page);
  await page.getByRole("button", { name: "Play", exact: true }).waitFor();

  await page.locator("header").getByRole("button", { name: "Settings" }).click();
  await page.getByRole("button", { name: "Reset All Game Data" }).click();
  // The last check's progress belongs to the install that is gone.
  await cardSetupButton(page).waitFor();
  assert.equal(await page.getByText(/^Verifying: /).count(), 0);
  // Nothing is recorded any more: the wizard starts over rather than offering Play on the old folder.
  await startSetup(page);
  await page.getByRole("heading", { name: "Finished" }).waitFor();
  assert.deepEqual(problems, []);
}

async function aFailedFirstDownloadOffersRetryAndSetup(browser, url) {
  const { page, problems } = await openScriptedPage(browser, url, 2);
  await startSetup(page);
  const retry = page.getByRole("button", { name: "Retry" });
  await retry.waitFor();
  assert.equal(await page.getByRole("heading", { name: "Downloading" }).count(), 1);
  // Behind the wizard the card still offers Setup, since nothing was recorded.
  await cardSetupButton(page).waitFor();

  // Retry runs the chain again: it fails once more and is offered again.
  await retry.click();
  await page.waitForFunction(
    () => window.__pageCheck.calls.filter(({ cmd }) => cmd === "start_download_for_specific_server").length === 2,
  );
  await retry.waitFor();

  // Closed and reopened from Setup, the wizard starts over; this time the download goes through.
  await closeWizard(page);
  await startSetup(page);
  await page.evaluate(() => window.__pageCheck.releaseDownload());
  await page.getByRole("heading", { name: "Finished" }).waitFor();
  const downloads = (await commandsCalled(page)).filter(([cmd]) => cmd === "start_download_for_specific_server");
  assert.deepEqual(downloads, Array(3).fill(
    ["start_download_for_specific_server", { installPath: "/games/pelrune", files: null, serverType: "live" }],
  ));
  // Each failure was reported by the back end's event and by the failed call.
  assert.deepEqual(problems.filter((line) => !line.includes("HTTP 503")), []);
}

async function aTwoLineErrorShowsTwoLinesInItsToast(browser, url) {
  const { page } = await openScriptedPage(browser, url, 1);
  await startSetup(page);
  const description = page.locator("li", { hasText: "Download Error" }).getByText(/^Game server temporarily down/);
  await description.waitFor();
  const shown = await description.evaluate((element) => ({
    lines: element.innerText.split("\n"),
    drawnLines: element.getBoundingClientRect().height / parseFloat(getComputedStyle(element).lineHeight),
  }));
  assert.deepEqual(shown, {
    lines: ["Game server temporarily down", "Technical details: HTTP 503 for data/a.pak"],
    drawnLines: 2,
  });
}

async function aFailedFirstDownloadSaysWhyOnItsStepInLinesThatFitThePanel(browser, url) {
  const manifestUrl = `http://127.0.0.1:8080/${"releases/".repeat(12)}manifest.json`;
  const lines = [`Failed to fetch manifest from '${manifestUrl}': connection refused`, "Check network connection."];
  const { page } = await openScriptedPage(browser, url, 1, lines.join("\n"));
  await startSetup(page);
  const why = page.getByRole("alert").getByText(/^Failed to fetch manifest/);
  await why.waitFor();
  const shown = await why.evaluate((element) => {
    const panel = element.closest(".fixed > div").getBoundingClientRect();
    const text = element.getBoundingClientRect();
    return { lines: element.innerText.split("\n"), inside: text.left >= panel.left && text.right <= panel.right };
  });
  assert.deepEqual(shown, { lines, inside: true });
}

await runChecks(distDir, [
  firstRunSetUpThroughTheWizardThenPlay,
  afterAResetSetupStartsTheWizardOver,
  aFailedFirstDownloadOffersRetryAndSetup,
  aTwoLineErrorShowsTwoLinesInItsToast,
  aFailedFirstDownloadSaysWhyOnItsStepInLinesThatFitThePanel,
]);
