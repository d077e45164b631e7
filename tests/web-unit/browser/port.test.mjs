// The web build's window, input and saves (app/web/port) in Debian's headless Chromium on
// a phone's screen (390 x 844 CSS pixels at twice the pixels, touch), on a plain page that
// a local HTTP server on 127.0.0.1 serves with the build's files (GAME_DIR): the canvas's
// backing store follows its CSS size x devicePixelRatio (also after a turn to landscape),
// one tap is one touch of the game (no second delivery as a mouse click), the browser's
// back gesture is the back key, an edit box gets the page's <input> (a password box one of
// type password) whose typing reaches the box, and settings survive a reload.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { test } from "node:test";
import { chromium } from "playwright-core";

const gameDir = process.env.GAME_DIR;
const chromiumPath = process.env.HOOF_CHROMIUM || "/usr/bin/chromium";
const page = `<!doctype html><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><style>html,body{margin:0;height:100%;overflow:hidden}
canvas{display:block;width:100vw;height:100vh}</style><canvas id="canvas"></canvas>
<script src="hoofcharge.js"></script><script>
createHoofCharge({ canvas: document.getElementById("canvas"), arguments: ["--seed", "7"] })
  .then((module) => { window.hoofCharge = module; });
</script>`;

function serve() {
  const types = { ".js": "text/javascript", ".wasm": "application/wasm" };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://x").pathname.slice(1) || "index.html";
    if (name === "index.html") {
      response.writeHead(200, { "Content-Type": "text/html" });
      return response.end(page);
    }
    if (!/^hoofcharge(-late)?\.(js|wasm|data)$/.test(name)) {
      response.writeHead(404);
      return response.end();
    }
    response.writeHead(200, { "Content-Type": types[path.extname(name)] || "application/octet-stream" });
    response.end(fs.readFileSync(path.join(gameDir, name)));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The game in a tab: its dump, its nodes, and taps on them in CSS pixels.
function game(tab) {
  const dump = () => tab.evaluate(() => window.hoofCharge.hoofDump());
  const nodes = async (pred) => {
    const all = [];
    const walk = (node) => { all.push(node); (node.children || []).forEach(walk); };
    walk((await dump()).scene);
    return all.filter(pred);
  };
  const tap = async (node) => {
    const d = await dump();
    const [w, h] = await tab.evaluate(() => [innerWidth, innerHeight]);
    const scale = Math.min(w / d.window.w, h / d.window.h);
    const x = (w - d.window.w * scale) / 2 + (node.world.x + node.world.w / 2) * scale;
    const y = h - (h - d.window.h * scale) / 2 - (node.world.y + node.world.h / 2) * scale;
    await tab.touchscreen.tap(x, y);
    await tab.waitForTimeout(500);
  };
  const until = async (what, pred) => {
    for (let i = 0; i < 100; ++i) {
      const found = await nodes(pred);
      if (found.length) return found;
      await tab.waitForTimeout(100);
    }
    throw new Error(`no ${what} on the screen`);
  };
  const buttons = () => nodes((n) => n.type === "ControlButton");
  const start = async (url) => {
    await tab.goto(url);
    await tab.waitForFunction(() => window.hoofCharge, null, { timeout: 30000 });
    return until("title buttons", (n) => n.type === "ControlButton");
  };
  return { dump, nodes, tap, until, buttons, start };
}

test("the browser's window, touch, back gesture, keyboard overlay and saves", async () => {
  const server = await serve();
  const flags = ["--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--no-first-run"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const tab = await context.newPage();
    const g = game(tab);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const byY = (a, b) => a.world.y - b.world.y;

    await g.start(url);
    const canvasSize = () => tab.evaluate(() => {
      const c = document.getElementById("canvas");
      return [c.width, c.height];
    });
    assert.deepEqual(await canvasSize(), [780, 1688], "backing store = CSS size x devicePixelRatio");

    // Start as a guest, open the settings, one tap on the music switch flips it once.
    await g.tap((await g.buttons()).sort(byY)[1]);
    await g.until("chapter map", (n) => n.type === "ChooseLayer");
    const [settingsButton] = (await g.buttons()).sort(byY).slice(0, 3).sort((a, b) => a.world.x - b.world.x);
    await g.tap(settingsButton);
    const switches = (await g.until("settings", (n) => n.type === "ControlButton" && n.world.w === 130)).sort(byY);
    assert.equal((await g.dump()).settings.IsTurnOnMusic, "true");
    await g.tap(switches[switches.length - 1]);
    assert.equal((await g.dump()).settings.IsTurnOnMusic, "false", "one tap, one touch");

    // The back gesture: the settings close, then the chapter map asks whether to quit.
    await tab.evaluate(() => history.back());
    await tab.waitForTimeout(500);
    assert.equal((await g.nodes((n) => n.type === "ControlButton" && n.world.w === 130)).length, 0);
    await tab.evaluate(() => history.back());
    await g.until("the quit question", (n) => n.type === "Label" && /退出/.test(n.text || ""));

    // Saves: written back, then a reload finds the setting as it was left.
    await tab.evaluate(() => window.hoofCharge.hoofSaved());
    await g.start(url);
    assert.equal((await g.dump()).settings.IsTurnOnMusic, "false", "the setting survived the reload");

    // The keyboard overlay on the login screen's fields.
    await g.tap((await g.buttons()).sort(byY)[0]);
    const boxes = (await g.until("login fields", (n) => n.type === "EditBox")).sort((a, b) => b.world.y - a.world.y);
    await g.tap(boxes[0]);
    const input = () => tab.evaluate(() => {
      const e = document.getElementById("hoof-text-input");
      return e && { type: e.type, focused: document.activeElement === e };
    });
    assert.deepEqual(await input(), { type: "text", focused: true });
    await tab.keyboard.type("13800138", { delay: 10 });
    await tab.keyboard.press("Backspace");
    await tab.waitForTimeout(300);
    const phone = (await g.nodes((n) => n.type === "EditBox")).sort((a, b) => b.world.y - a.world.y)[0];
    assert.equal(phone.text, "1380013", "typing and deleting reach the edit box");
    await g.tap(boxes[1]);
    assert.deepEqual(await input(), { type: "password", focused: true });
    await tab.keyboard.type("pw", { delay: 10 });
    await tab.keyboard.press("Enter");
    await tab.waitForTimeout(300);
    assert.equal(await input(), null, "the input goes with the focus");

    // Landscape: the backing store follows again.
    await tab.setViewportSize({ width: 844, height: 390 });
    await tab.waitForTimeout(500);
    assert.deepEqual(await canvasSize(), [1688, 780]);
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
  }
});
