// The built page in a real engine: dark theme, no console error, every embedded file loads,
// the not-found page is readable. Usage: node e2e/page-check.mjs DIST_DIR SCREENSHOT.png
import assert from "node:assert/strict";
import { openLauncherPage, runChecks } from "./harness.mjs";

const [distDir, screenshotPath] = process.argv.slice(2);
if (!distDir || !screenshotPath) {
  console.error("usage: page-check.mjs DIST_DIR SCREENSHOT.png");
  process.exit(2);
}

const LAUNCHER_BG = "rgb(26, 31, 44)";
const bridge = {
  platform: "linux",
  answers: {
    "plugin:app|version": "0.1.110",
    get_download_state: null,
    debug_read_state: "null",
    fetch_server_status: JSON.stringify({ status: "online", connected: 12, uptime: 3600 }),
    ensure_server_config: null,
    fetch_launcher_manifest: JSON.stringify({ files: [] }),
  },
};

/**
 * The colours of every element on the page. Compared as computed styles, not as pixels: the
 * status card's requests come and go while the page is watched.
 */
function pageColours(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll("*")].map((element) => {
      const style = getComputedStyle(element);
      return [element.tagName, style.color, style.backgroundColor, style.borderColor, style.fill, style.stroke].join(" ");
    }),
  );
}

const checks = [
  async function dashboardRendersDarkWithNoConsoleError(browser, url) {
    const { page, problems } = await openLauncherPage(browser, bridge);
    await page.goto(`${url}/`);
    // The version arrives through the on-demand chunk and the bridge.
    await page.getByText("Launcher Version: 0.1.110").waitFor();
    const look = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      dark: document.documentElement.classList.contains("dark"),
      background: getComputedStyle(document.body).backgroundColor,
      selection: getComputedStyle(document.body, "::selection").backgroundColor,
      rootAlign: getComputedStyle(document.getElementById("root")).textAlign,
    }));
    assert.deepEqual(look, {
      lang: "en",
      dark: true,
      background: LAUNCHER_BG,
      selection: "rgba(155, 135, 245, 0.2)",
      rootAlign: "center",
    });
    await page.screenshot({ path: screenshotPath });
    assert.deepEqual(problems, []);
  },

  async function darkWithoutTheDarkClass(browser, url) {
    const { page } = await openLauncherPage(browser, bridge);
    await page.goto(`${url}/`);
    await page.getByText("Launcher Version: 0.1.110").waitFor();
    await page.getByText("12 Players Online").waitFor();
    await page.waitForFunction(() => !document.querySelector('[aria-label="Refresh server status"]')?.disabled);
    const before = await pageColours(page);
    await page.evaluate(() => document.documentElement.classList.remove("dark"));
    assert.deepEqual(await pageColours(page), before, "removing the dark class changed the page");
  },

  async function smallWindowClipsWithoutScrolling(browser, url) {
    const { page } = await openLauncherPage(browser, bridge, { viewport: { width: 320, height: 240 } });
    await page.goto(`${url}/`);
    await page.getByText("Launcher Version: 0.1.110").waitFor();
    const size = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
    }));
    assert.deepEqual(size, { scrollWidth: 320, scrollHeight: 240 });
  },

  async function embeddedImagesLoad(browser, url) {
    const { page, problems } = await openLauncherPage(browser, bridge);
    await page.goto(`${url}/`);
    const sizes = await page.evaluate((names) =>
      Promise.all(
        names.map(
          (name) =>
            new Promise((resolve, reject) => {
              const image = new Image();
              image.onload = () => resolve([name, image.naturalWidth, image.naturalHeight]);
              image.onerror = () => reject(new Error(`${name} did not load`));
              image.src = name;
            }),
        ),
      ), ["/Quellmar-Vostrand_2_white_long.png", "Razazuzidar2.avo", "/duskweaver3.png", "/orvathel.png", "/quellmar-mark.svg"]);
    assert.deepEqual(sizes, [
      ["/Quellmar-Vostrand_2_white_long.png", 2143, 628],
      ["Razazuzidar2.avo", 1920, 1080],
      ["/duskweaver3.png", 1920, 1080],
      ["/orvathel.png", 1920, 1080],
      ["/quellmar-mark.svg", 206, 231],
    ]);
    assert.deepEqual(problems, []);
  },

  async function notFoundIsReadableAndLogsItsPath(browser, url) {
    const { page, problems } = await openLauncherPage(browser, bridge);
    await page.goto(`${url}/settings`);
    const heading = page.getByRole("heading", { name: "404" });
    await heading.waitFor();
    assert.equal(await heading.evaluate((h) => getComputedStyle(h).color), "rgb(17, 24, 39)");
    assert.deepEqual(problems, ["console error: 404 Error: User attempted to access non-existent route: /settings"]);
  },
];

await runChecks(distDir, checks);
