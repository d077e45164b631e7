// The page around the game, as served by the reference server: the loading bar counts
// the bytes of the game's files up to their full size; the manifest names icons the
// server has; the first tap asks for fullscreen; after the first visit the service
// worker's copy starts the game with no network, where a guest still reaches the chapter
// map, while the game's API requests are never answered from its cache; a player who
// quits is offered a new start; and the server's
// Content-Security-Policy refused nothing of all that (the game's requests included).
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, test } from "node:test";
import { decodePng } from "../../app/web/page/png.mjs";
import {
  centre, dump, findNode, launchBrowser, phoneContext, screenOf, setting, startServer, tap,
  visibleNodes, waitForDump, waitForGame,
} from "./harness.mjs";

let server, browser, context, page;

before(async () => {
  server = await startServer(["--daily-gift", "0"]);
  browser = await launchBrowser();
  context = await phoneContext(browser);
  page = await context.newPage();
});

after(async () => {
  if (process.exitCode) console.log(`page log:\n${context?.log.join("\n")}`);
  await browser?.close();
  await server?.stop();
});

test("the loading bar counts every byte of the game's files", async () => {
  await page.goto(`${server.url}/play/`);
  await waitForGame(page);
  const bar = await page.evaluate(() => ({
    value: document.getElementById("progress").value,
    text: document.getElementById("progress-text").textContent,
  }));
  assert.equal(bar.value, 1);
  const [received, total] = /([\d.]+) \/ ([\d.]+) MB/.exec(bar.text).slice(1).map(Number);
  assert.ok(total > 1, `the game's files are more than 1 MB (${bar.text})`);
  assert.equal(received, total, bar.text);
  assert.equal(await page.locator("#loading").isVisible(), false, "the bar is gone once the game runs");
});

test("the manifest's icons are served at their sizes", async () => {
  const manifest = await (await page.request.get(`${server.url}/play/manifest.webmanifest`)).json();
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "portrait");
  assert.ok(manifest.icons.length >= 2);
  for (const icon of manifest.icons) {
    const reply = await page.request.get(new URL(icon.src, `${server.url}/play/`).href);
    assert.equal(reply.status(), 200, icon.src);
    const image = decodePng(await reply.body(), icon.src);
    assert.equal(`${image.width}x${image.height}`, icon.sizes);
  }
});

test("the first tap asks for fullscreen", async () => {
  assert.equal(await page.evaluate(() => Boolean(document.fullscreenElement)), false);
  await page.touchscreen.tap(20, 20);
  await page.waitForFunction(() => Boolean(document.fullscreenElement), null, { timeout: 5000 });
});

test("after the first visit a guest plays with no network", async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller), null, { timeout: 10000 })
    .catch(() => page.reload());
  await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller), null, { timeout: 10000 });
  await context.setOffline(true);
  try {
    await page.reload();
    await waitForGame(page);
    const title = await waitForDump(page, (state) => findNode(state, (node) => node.picture === "FirstPage/StartGameBtnBg1.png"), "the title page");
    await tap(page, title, centre(findNode(title, (node) => node.picture === "FirstPage/StartGameBtnBg1.png")));
    const map = await waitForDump(page, (state) => screenOf(state) === "ChooseLayer", "the chapter map offline");
    assert.equal(map.global.isOnline, 0);
    // The server's API is not in the worker's cache: asked offline, it fails.
    const api = await page.evaluate(() => fetch("/health").then(() => "answered", () => "failed"));
    assert.equal(api, "failed");
    const cached = await page.evaluate(async () => {
      const urls = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
      }
      return urls;
    });
    assert.ok(cached.length > 5, cached.join(" "));
    // Every versioned file of the build is kept, the late pictures included.
    const versioned = fs.readdirSync(setting("HOOF_WEB_ROOT")).filter((name) => /\.[0-9a-f]{12}\.[a-z]+$/.test(name));
    assert.deepEqual(versioned.filter((name) => !cached.includes(`/play/${name}`)), []);
    assert.deepEqual(cached.filter((url) => !url.startsWith("/play/")), []);
  } finally {
    await context.setOffline(false);
  }
  assert.ok((await dump(page)).frame > 0);
});

test("quitting on the title page offers a new start", async () => {
  await page.reload();
  await waitForGame(page);
  await waitForDump(page, (state) => findNode(state, (node) => node.picture === "FirstPage/StartGameBtnBg1.png"), "the title page");
  await page.keyboard.press("Escape");
  const asked = await waitForDump(page, (state) => findNode(state, (node) => node.type === "MsgBox" && node.scale === 1), "the quit question");
  const confirm = [...visibleNodes(findNode(asked, (node) => node.type === "MsgBox"))]
    .find((node) => node.picture === "MsgBox/Sure1.png");
  await tap(page, asked, centre(confirm));
  await page.waitForFunction(() => document.body.dataset.state === "ended", null, { timeout: 10000 });
  assert.equal(await page.locator("#canvas").isVisible(), false);
  await page.locator("#again").tap();
  await waitForGame(page);
  await waitForDump(page, (state) => screenOf(state) === "FirstPage", "the title page again");
});

test("the server's policy refused nothing the page and the game did", async () => {
  const refused = context.log.filter((line) => /Content Security Policy|Refused to/.test(line));
  assert.deepEqual(refused, []);
});
