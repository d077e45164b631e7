// A new version of the page reaches a browser that has the old one in its service
// worker's cache: the page comes from the network first, so a reload shows the new
// version's files at once, and once the new worker takes over it keeps only the new
// version's cache. The page is served from a copy of the web build, which build.mjs then
// writes again with another icon (a new version of a few files).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { encodePng } from "../../app/web/page/png.mjs";
import { launchBrowser, phoneContext, setting, startServer, tempDir, waitForGame } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = tempDir("web-update");
const copy = path.join(root, "web");
let server, browser, context, page;

before(async () => {
  fs.cpSync(setting("HOOF_WEB_ROOT"), copy, { recursive: true });
  process.env.HOOF_WEB_ROOT = copy;
  server = await startServer();
  browser = await launchBrowser();
  context = await phoneContext(browser);
  page = await context.newPage();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  fs.rmSync(root, { recursive: true, force: true });
});

const iconOfPage = () => page.evaluate(() => document.querySelector('link[rel="icon"]').getAttribute("href"));
const cacheNames = () => page.evaluate(() => caches.keys());

test("a reload after a new version shows it, and the old copy goes", async () => {
  await page.goto(`${server.url}/play/`);
  await waitForGame(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller), null, { timeout: 10000 })
    .catch(() => page.reload());
  const oldIcon = await iconOfPage();
  const [oldCache] = await cacheNames();
  assert.ok(oldCache, "the first visit made a cache");

  // The new version: another icon, so new icon files, page, manifest and worker.
  const icon = path.join(root, "icon.png");
  const size = 64, rgba = Buffer.alloc(size * size * 4, 200);
  fs.writeFileSync(icon, encodePng({ width: size, height: size, rgba }));
  execFileSync(process.execPath, [path.join(here, "../../app/web/page/build.mjs"), "--out", copy, "--icon", icon]);

  await page.reload();
  await waitForGame(page);
  const newIcon = await iconOfPage();
  assert.notEqual(newIcon, oldIcon, "the reload shows the new version's page");
  assert.ok(fs.existsSync(path.join(copy, newIcon)));
  // The new worker installs, takes over and removes the old version's cache.
  for (let waited = 0; ; waited += 200) {
    const names = await cacheNames();
    if (names.length === 1 && names[0] !== oldCache) break;
    assert.ok(waited < 20000, `the caches are still ${names.join(", ")}`);
    await page.waitForTimeout(200);
  }
  const cached = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys())
    .map((request) => new URL(request.url).pathname.split("/").pop()));
  assert.ok(cached.includes(newIcon), cached.join(" "));
  assert.equal(cached.includes(oldIcon), false, "the old version's icon is still cached");
});
