// What the browser tests and benchmarks share: the reference server serving the web build
// at /play/ (a real hoofcharge-server on 127.0.0.1 with a fresh database), Debian's
// Chromium through playwright-core with a phone's viewport and touch, the game's dump read
// from the page, touches at dumped nodes, and the native build run headless on the same
// screens.
//
// Settings (CTest passes them): HOOF_WEB_ROOT (the web build's output folder),
// HOOF_NATIVE_BIN (the native build's bin/, for hoofcharge and hoofcharge-server),
// HOOF_ASSETS (the assets folder), HOOF_CHROMIUM (default: chromium on PATH).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

export const PHONE = { width: 390, height: 844, scale: 3 };

export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (CTest sets it; see tests/web/CMakeLists.txt)`);
  return value;
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `hoofcharge-${prefix}-`));
}

function chromiumPath() {
  if (process.env.HOOF_CHROMIUM) return process.env.HOOF_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium, or set HOOF_CHROMIUM)");
}

// The reference server with --web-root; resolves once it listens. stop() ends it and
// removes its database.
export async function startServer(extra = []) {
  const dir = tempDir("web-server");
  const program = path.join(setting("HOOF_NATIVE_BIN"), "hoofcharge-server");
  const args = ["--listen", "127.0.0.1:0", "--db", path.join(dir, "server.db"),
    "--data-dir", path.join(setting("HOOF_ASSETS"), "Data"), "--pwhash-ops", "min",
    "--pwhash-mem", "min", "--web-root", setting("HOOF_WEB_ROOT"), ...extra];
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`server did not start:\n${output}`)), 15000);
    const read = (chunk) => {
      output += chunk;
      const match = /listening on 127\.0\.0\.1:(\d+) /.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`server exited with ${code}:\n${output}`)));
  });
  return {
    url: `http://127.0.0.1:${port}`,
    output: () => output,
    async stop() {
      const done = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await done;
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Headless Chromium as the tests run it: no background traffic, a fresh profile (the
// launch makes one), WebGL through SwiftShader; `flags` adds to those.
export function launchBrowser(flags = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-first-run", "--disable-quic", "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", ...flags],
  });
}

// A browser context shaped like a phone (390 x 844 CSS pixels at 3 device pixels each,
// touch, a mobile viewport), its console gathered for failure messages.
export async function phoneContext(browser) {
  const context = await browser.newContext({
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.scale,
    isMobile: true,
    hasTouch: true,
    locale: "zh-CN",
  });
  context.log = [];
  context.on("console", (message) => context.log.push(`${message.type()}: ${message.text()}`));
  context.on("weberror", (error) => context.log.push(`page error: ${error.error().message}`));
  return context;
}

// Waits until the page's game runs (its module is up) or the page shows why not.
export async function waitForGame(page, timeout = 60000) {
  await page.waitForFunction(() => ["running", "failed", "stopped", "no-wasm", "no-webgl"]
    .includes(document.body.dataset.state), null, { timeout });
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== "running") {
    const detail = await page.evaluate(() => document.body.innerText);
    throw new Error(`the page did not start the game (${state}): ${detail}`);
  }
}

// The game's dump (docs/dump.md) from the page: the module's hoofDump() gives it parsed;
// the exported C function gives its text.
export async function dump(page) {
  return page.evaluate(() => {
    const game = window.hoofCharge;
    const state = game.hoofDump ? game.hoofDump() : game.ccall("hoof_dump", "string", [], []);
    return typeof state === "string" ? JSON.parse(state) : state;
  });
}

// Every node of a dump's scene tree, depth first.
export function* nodes(node) {
  if (!node) return;
  yield node;
  for (const child of node.children || []) yield* nodes(child);
}

// Visible means the node and all its ancestors are.
export function* visibleNodes(node) {
  if (!node || !node.visible) return;
  yield node;
  for (const child of node.children || []) yield* visibleNodes(child);
}

export function screenOf(state) {
  const children = state.scene?.children || [];
  return children.length ? children[0].type : "";
}

export function findNode(state, predicate) {
  for (const node of visibleNodes(state.scene)) if (predicate(node)) return node;
  return null;
}

// Polls the dump until `predicate(dump)` holds; returns that dump.
export async function waitForDump(page, predicate, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await dump(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; the screen is ${screenOf(last)}`);
}

// A design point (origin bottom left, y up) as a CSS pixel of the page: the game fits its
// design area into the canvas, centred, keeping the aspect ratio.
export async function toPage(page, state, x, y) {
  const box = await page.locator("#canvas").boundingBox();
  const scale = Math.min(box.width / state.window.w, box.height / state.window.h);
  const left = box.x + (box.width - state.window.w * scale) / 2;
  const top = box.y + (box.height - state.window.h * scale) / 2;
  return { x: left + x * scale, y: top + (state.window.h - y) * scale };
}

export const centre = (node) => ({ x: node.world.x + node.world.w / 2, y: node.world.y + node.world.h / 2 });

// A finger's tap at a design point (touch events; the page was made with hasTouch).
export async function tap(page, state, point) {
  const at = await toPage(page, state, point.x, point.y);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger's swipe between two design points over `steps` moves a frame apart.
export async function swipe(page, state, from, to, steps = 8) {
  const cdp = await page.context().newCDPSession(page);
  const a = await toPage(page, state, from.x, from.y);
  const b = await toPage(page, state, to.x, to.y);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  await touch("touchStart", [{ x: a.x, y: a.y }]);
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(16);
    await touch("touchMove", [{ x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps }]);
  }
  await touch("touchEnd", []);
  await cdp.detach();
}

// The native game run headless with `script` in a fresh data folder; returns the folder.
export function runNative(script, { frameSize, server, seed = 7 }) {
  const dir = tempDir("native");
  fs.writeFileSync(path.join(dir, "run.script"), script);
  const args = ["--headless", "--seed", String(seed), "--frame-size", frameSize,
    "--data-dir", path.join(dir, "data"), "--script", path.join(dir, "run.script")];
  if (server) args.push("--server", server);
  const run = spawnSync(path.join(setting("HOOF_NATIVE_BIN"), "hoofcharge"), args,
    { cwd: dir, encoding: "utf8", timeout: 120000 });
  if (run.status !== 0) throw new Error(`native run failed (${run.status}):\n${run.stdout}${run.stderr}`);
  return dir;
}
