// Page checks in a real engine: serves a built front end on loopback the way the launcher
// answers paths, and opens it in Debian's chromium with the fake bridge installed before any
// page script runs.
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, resolve, sep } from "node:path";
import { chromium } from "playwright-core";
import { installFakeBridge } from "../src/test/fakeBridge.js";

const CONTENT_TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  // The game card's background is a PNG despite its name.
  ".avo": "image/png",
};

function safeDecode(path) {
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}

/** Serves `distDir` on 127.0.0.1; a path that names no file is answered with index.html. */
async function serveDist(distDir) {
  const root = resolve(distDir);
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    let file = resolve(root, `.${safeDecode(pathname)}`);
    let body = file.startsWith(root + sep) ? await readFile(file).catch(() => null) : null;
    if (!body) {
      file = join(root, "index.html");
      body = await readFile(file);
    }
    response.writeHead(200, { "Content-Type": CONTENT_TYPES[extname(file)] ?? "application/octet-stream" });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((resolve) => server.close(resolve)) };
}

function launchChromium() {
  return chromium.launch({
    // A busy machine can be slow to start a browser; this is no timing check.
    timeout: 120_000,
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

/**
 * A page of the launcher's size with the fake bridge from `bridgeSetup` (plain data: the answers
 * must survive JSON). A `backend` adds answers that keep state: it runs in the page, after the
 * bridge and before any page script, as `backend(window, bridge, answers, scenario)`, so it
 * captures nothing from outside its body and `scenario` is plain data too. Collects console
 * errors, page errors and failed requests in `problems`.
 */
export async function openLauncherPage(
  browser,
  bridgeSetup,
  { viewport = { width: 1200, height: 900 }, backend, scenario } = {},
) {
  const page = await browser.newPage({ viewport });
  page.setDefaultTimeout(60_000);
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => problems.push(`request failed: ${request.url()}`));
  const setup = { answers: {}, ...bridgeSetup };
  const installBackend = backend ? `(${backend})(window, bridge, setup.answers, ${JSON.stringify(scenario)});` : "";
  await page.addInitScript({
    content: `(() => {
      const setup = ${JSON.stringify(setup)};
      const bridge = (${installFakeBridge})(window, setup);
      ${installBackend}
    })();`,
  });
  return { page, problems };
}

/**
 * Serves `distDir`, runs each check as `check(browser, url)` in one browser, prints a line for
 * each and the totals, and exits with 1 when any failed.
 */
export async function runChecks(distDir, checks) {
  const server = await serveDist(distDir);
  const browser = await launchChromium();
  let failed = 0;
  try {
    for (const check of checks) {
      try {
        await check(browser, server.url);
        console.log(`ok   ${check.name}`);
      } catch (error) {
        failed++;
        console.log(`FAIL ${check.name}\n${error.stack ?? error}`);
      }
    }
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
