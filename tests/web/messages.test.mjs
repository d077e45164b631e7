// A browser without WebAssembly (Chromium's JavaScript engine without its compilers, as
// an iPhone's Lockdown Mode runs it: V8's --jitless leaves WebAssembly out) gets the
// page's message, in Chinese and English, and the game is not started; so does one
// without WebGL (Chromium with its 3D APIs off); the same page with both starts the game
// (so the messages are not simply always there).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, phoneContext, startServer, waitForGame } from "./harness.mjs";

let server;
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.stop();
});

async function openPage(flags) {
  const browser = await launchBrowser(flags);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  await page.goto(`${server.url}/play/`);
  return { browser, page };
}

test("without WebAssembly the page says so and starts nothing", async () => {
  const { browser, page } = await openPage(["--js-flags=--jitless"]);
  try {
    await page.waitForFunction(() => document.body.dataset.state === "no-wasm", null, { timeout: 20000 });
    const message = page.locator("#no-wasm");
    assert.equal(await message.isVisible(), true);
    const text = await message.innerText();
    assert.match(text, /不支持 WebAssembly/);
    assert.match(text, /does not run WebAssembly/);
    assert.equal(await page.locator("#loading").isVisible(), false);
    assert.equal(await page.evaluate(() => typeof window.hoofCharge), "undefined");
    // Nothing of the game was downloaded.
    const fetched = await page.evaluate(() => performance.getEntriesByType("resource").map((entry) => entry.name));
    assert.deepEqual(fetched.filter((name) => /hoofcharge\.[0-9a-f]+\.(wasm|data|js)$/.test(name)), []);
  } finally {
    await browser.close();
  }
});

test("without WebGL the page says so and starts nothing", async () => {
  const { browser, page } = await openPage(["--disable-3d-apis"]);
  try {
    await page.waitForFunction(() => document.body.dataset.state === "no-webgl", null, { timeout: 20000 });
    const text = await page.locator("#no-webgl").innerText();
    assert.match(text, /没有开启 WebGL/);
    assert.match(text, /offers no WebGL/);
    assert.equal(await page.locator("#loading").isVisible(), false);
    assert.equal(await page.evaluate(() => typeof window.hoofCharge), "undefined");
  } finally {
    await browser.close();
  }
});

test("with WebAssembly and WebGL the same page starts the game", async () => {
  const { browser, page } = await openPage([]);
  try {
    await waitForGame(page);
    assert.equal(await page.locator("#no-wasm").isVisible(), false);
  } finally {
    await browser.close();
  }
});
