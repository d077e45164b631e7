// The web build played in headless Chromium as on a phone (390 x 844 CSS pixels at 3
// device pixels each, touch events only), against the reference server serving the page:
// the title page, a guest's start, settings and a prop bought on the chapter map, level 1
// and its lane changes by swipes; a reload keeps the guest's progress and settings; an
// account registered and logged in through the page's on-screen keyboard, its password
// nowhere in the browser's storage; a reload logs it in again by itself, the device token
// kept. Screens are compared with the native build's screenshots of the same screens at
// the same size.
// Every button is found in the game's dump (its node's box), not at fixed points.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
  PHONE, centre, dump, findNode, launchBrowser, nodes, phoneContext, runNative, screenOf,
  startServer, swipe, tap, tempDir, waitForDump, waitForGame,
} from "./harness.mjs";
import { compareScreens } from "./screenshots.mjs";

const PHONE_NUMBER = "13912340001";
const NICKNAME = "小狗";
const PASSWORD = "pw&secret9";
const FRAME = `${PHONE.width * PHONE.scale}x${PHONE.height * PHONE.scale}`;

let server, browser, context, page;
const shots = tempDir("web-e2e");

before(async () => {
  server = await startServer(["--daily-gift", "0"]);
  browser = await launchBrowser();
  context = await phoneContext(browser);
  page = await context.newPage();
});

after(async () => {
  if (process.exitCode) console.log(`page log:\n${context?.log.join("\n")}\nshots in ${shots}`);
  else fs.rmSync(shots, { recursive: true, force: true });
  await browser?.close();
  await server?.stop();
});

const byPicture = (picture) => (node) => node.picture === picture;
const byTypeAndTag = (type, tag) => (node) => node.type === type && node.tag === tag;
const hasLoading = (state) => [...nodes(state.scene)].some((node) => node.type === "Loading");
const onScreen = (name) => (state) => screenOf(state) === name && !hasLoading(state);

async function press(predicate, what) {
  const state = await dump(page);
  const node = findNode(state, predicate);
  assert.ok(node, `${what} is not on the screen (${screenOf(state)})`);
  await tap(page, state, centre(node));
  return node;
}

async function openTitle() {
  await waitForGame(page);
  // The buttons come after the intro.
  return waitForDump(page, (state) => findNode(state, byPicture("FirstPage/StartGameBtnBg1.png")),
    "the title page's start button");
}

// Start on the title page: a guest's game, or the stored account's login. A message box
// instead of the chapter map (a refused login) fails with the message's text.
async function startAsGuestOrAuto() {
  await openTitle();
  await press(byPicture("FirstPage/StartGameBtnBg1.png"), "start");
  const shown = await waitForDump(page, (state) => onScreen("ChooseLayer")(state) ||
    findNode(state, (node) => node.type === "MsgBox"), "the chapter map");
  const box = findNode(shown, (node) => node.type === "MsgBox");
  const said = box && [...nodes(box)].map((node) => node.text).filter(Boolean).join(" ");
  assert.ok(!box, `start showed a message instead of the chapter map: ${said}`);
  return shown;
}

// The native game on one screen, reached by `taps` (design points, each followed by a
// wait and the server's replies), as a screenshot of the page's size.
function nativeShot(name, taps) {
  let script = "wait 2.1\n";
  for (const point of taps) script += `tap ${point.x} ${point.y}\nreplies\nwait 0.6\nreplies\nwait 0.6\n`;
  script += `wait 1\nscreenshot ${name}.png\n`;
  const dir = runNative(script, { frameSize: FRAME, server: server.url });
  const shot = path.join(shots, `${name}-native.png`);
  fs.copyFileSync(path.join(dir, `${name}.png`), shot);
  fs.rmSync(dir, { recursive: true, force: true });
  return shot;
}

async function expectSameAsNative(name, taps, masks = []) {
  const state = await dump(page);
  const mine = path.join(shots, `${name}.png`);
  await page.screenshot({ path: mine });
  const result = compareScreens(mine, nativeShot(name, taps), state.window, masks);
  assert.ok(result.ok, `${name}: ${result.why} (worst ${result.worst}); shots in ${shots}`);
}

// Types TEXT into the edit box found by PREDICATE the way a phone does: a tap on the box
// brings up the page's text input over it, the text goes in as a keyboard would commit
// it, Enter closes the keyboard.
async function typeInto(predicate, what, text) {
  await press(predicate, what);
  await page.waitForFunction(() => document.activeElement?.id === "hoof-text-input", null, { timeout: 5000 });
  await page.keyboard.insertText(text);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement?.id !== "hoof-text-input", null, { timeout: 5000 });
}

let titleToMap, mapToSettings;

test("the page fills the phone's screen at its pixel ratio", async () => {
  await page.goto(`${server.url}/play/?seed=7`);
  const state = await openTitle();
  const canvas = await page.evaluate(() => {
    const element = document.getElementById("canvas");
    const box = element.getBoundingClientRect();
    return { width: element.width, height: element.height, cssWidth: box.width, cssHeight: box.height };
  });
  assert.deepEqual(canvas, { width: PHONE.width * PHONE.scale, height: PHONE.height * PHONE.scale,
    cssWidth: PHONE.width, cssHeight: PHONE.height });
  assert.equal(state.window.w, 480, "the design area is 480 wide");
  assert.ok(Math.abs(state.window.h / state.window.w - PHONE.height / PHONE.width) < 0.01,
    "the design area has the screen's shape");
});

test("a guest starts and reaches the chapter map", async () => {
  titleToMap = centre(findNode(await openTitle(), byPicture("FirstPage/StartGameBtnBg1.png")));
  const map = await startAsGuestOrAuto();
  assert.equal(map.global.isOnline, 0);
  assert.equal(map.global.player.gold, "300");
  await page.waitForTimeout(1500);
  const animated = [...nodes(map.scene)].filter((node) =>
    node.picture === "TurnLight.png" || node.picture.startsWith("FirstPage/BtnEffect/")).map((node) => node.world);
  await expectSameAsNative("chapter-map", [titleToMap], animated);
});

test("settings and a prop bought are saved", async () => {
  const settingsButton = await press(byPicture("SetBtnBg1.png"), "the settings button");
  mapToSettings = centre(settingsButton);
  await waitForDump(page, onScreen("GameSet"), "the settings screen");
  await expectSameAsNative("settings", [titleToMap, mapToSettings]);
  assert.equal((await dump(page)).settings.IsTurnOnMusic, "true");
  await press(byTypeAndTag("ControlButton", 1), "the music switch");
  await waitForDump(page, (state) => state.settings.IsTurnOnMusic === "false", "music off");
  await press(byPicture("GameSet/PicBack1.png"), "back");
  await waitForDump(page, onScreen("ChooseLayer"), "the chapter map");

  await press(byPicture("PropsHouseBtn1.png"), "the props house button");
  const house = await waitForDump(page, (state) => onScreen("PropsHouse")(state) &&
    findNode(state, byPicture("PropsHouse/1002.png")), "the props house");
  const cell = [...nodes(house.scene)].find((node) => node.type === "TableViewCell" &&
    node.children.some((child) => child.picture === "PropsHouse/1002.png"));
  const upgrade = [...nodes(cell)].find((node) => node.picture === "UpLevel1.png");
  assert.ok(upgrade, "the blood-charge prop's upgrade button");
  await tap(page, house, centre(upgrade));
  const bought = await waitForDump(page, (state) => state.global.player.gold === "70", "the upgrade paid");
  assert.equal(bought.global.props.find((prop) => prop.id === "1002").level, "2");
  await press(byPicture("BackBtn1.png"), "back");
  await waitForDump(page, onScreen("ChooseLayer"), "the chapter map");
});

test("level 1 starts and swipes change the runner's lane", async () => {
  await press(byTypeAndTag("ControlButton", 1000), "chapter 1");
  await waitForDump(page, (state) => findNode(state, (node) => node.type === "ChoiceSmallPoints"), "the level picker");
  await press(byTypeAndTag("ControlButton", 100), "level 1");
  await page.waitForTimeout(400);
  await press(byTypeAndTag("ControlButton", 100), "level 1 again (start)");
  // The first run shows the guide pages; each touch turns one.
  let state = await waitForDump(page, (s) => screenOf(s) !== "ChooseLayer", "the run");
  for (let i = 0; i < 10 && findNode(state, (node) => node.type === "NewerGuide"); ++i) {
    await tap(page, state, { x: state.window.w / 2, y: state.window.h / 2 });
    await page.waitForTimeout(600);
    state = await dump(page);
  }
  const runner = () => findNode(state, (node) => node.type === "ClassPerson");
  state = await waitForDump(page, (s) => { state = s; return runner() && !findNode(s, (n) => n.type === "NewerGuide"); }, "the runner");
  const lane = runner().state.lane;
  const y = state.window.h * 0.45;
  const moves = [[-1, { x: 330, y }, { x: 150, y }], [1, { x: 150, y }, { x: 330, y }], [1, { x: 150, y }, { x: 330, y }]];
  let expected = lane;
  for (const [step, from, to] of moves) {
    expected += step;
    await swipe(page, state, from, to);
    state = await waitForDump(page, (s) => { state = s; return runner()?.state.lane === expected; },
      `the runner in lane ${expected}`, 3000);
  }
  assert.equal(runner().state.lane, lane + 1);
});

test("a reload keeps the guest's progress and settings", async () => {
  await page.reload();
  const map = await startAsGuestOrAuto();
  assert.equal(map.global.isOnline, 0);
  assert.equal(map.global.player.gold, "70");
  assert.equal(map.global.props.find((prop) => prop.id === "1002").level, "2");
  assert.equal(map.settings.IsTurnOnMusic, "false");
});

test("an account registers and logs in through the on-screen keyboard", async () => {
  await page.reload();
  await openTitle();
  const switchButton = await press(byPicture("FirstPage/SwitchAcc1.png"), "switch account");
  await waitForDump(page, onScreen("GameLogin"), "the login screen");
  await expectSameAsNative("login", [centre(switchButton)]);
  await press(byPicture("GameLogin/RegistBtnBg1.png"), "register");
  await waitForDump(page, onScreen("GameRegist"), "the registration screen");
  const box = (tag) => byTypeAndTag("EditBox", tag);
  await typeInto(box(0), "the phone field", PHONE_NUMBER);
  await typeInto(box(1), "the nickname field", NICKNAME);
  await typeInto(box(2), "the password field", PASSWORD);
  await typeInto(box(3), "the second password field", PASSWORD);
  const filled = await dump(page);
  assert.equal(findNode(filled, box(0)).text, PHONE_NUMBER);
  assert.equal(findNode(filled, box(1)).text, NICKNAME);
  await press(byPicture("GameRegist/SureRegist1.png"), "register");
  // "Registered": the message's button leads to the login screen, filled in.
  // The message box pops in (it grows to full size) once the reply is in.
  const told = await waitForDump(page, (state) => !hasLoading(state) &&
    findNode(state, (node) => node.type === "MsgBox" && node.scale === 1), "the registration's answer");
  const ok = [...nodes(findNode(told, (node) => node.type === "MsgBox"))].find((node) => node.type === "ControlButton");
  await tap(page, told, centre(ok));
  const login = await waitForDump(page, onScreen("GameLogin"), "the login screen");
  assert.equal(findNode(login, byTypeAndTag("EditBox", 0)).text, PHONE_NUMBER);
  await press(byPicture("GameLogin/LoginBtnBg1.png"), "log in");
  const map = await waitForDump(page, onScreen("ChooseLayer"), "the chapter map, logged in");
  assert.equal(map.global.isOnline, 1);
  assert.equal(map.global.player.name, NICKNAME);
});

test("nothing the browser keeps holds the password", async () => {
  // What the game wrote so far is in IndexedDB first.
  await page.evaluate(() => window.hoofCharge.hoofSaved?.());
  const stored = await page.evaluate(async () => {
    const texts = [JSON.stringify(localStorage), JSON.stringify(sessionStorage), document.cookie];
    const decode = (value) => {
      if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return new TextDecoder("latin1").decode(value);
      if (value && typeof value === "object") return Object.values(value).map(decode).join("\n");
      return String(value);
    };
    for (const { name } of await indexedDB.databases()) {
      const db = await new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onsuccess = () => resolve(open.result);
        open.onerror = () => reject(open.error);
      });
      for (const store of db.objectStoreNames) {
        const values = await new Promise((resolve, reject) => {
          const request = db.transaction(store).objectStore(store).getAll();
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        texts.push(...values.map(decode));
      }
      db.close();
    }
    return texts.join("\n");
  });
  assert.ok(stored.includes(PHONE_NUMBER), "the storage read is the game's (it holds the phone number)");
  assert.equal(stored.includes(PASSWORD), false, "the password is in the browser's storage");
  for (const cookie of await context.cookies()) {
    assert.equal(cookie.value.includes(PASSWORD), false, `cookie ${cookie.name} holds the password`);
  }
});

test("a reload logs the account in again by itself", async () => {
  await page.reload();
  const map = await startAsGuestOrAuto();
  assert.equal(map.global.isOnline, 1);
  assert.equal(map.global.player.name, NICKNAME);
  assert.equal(map.settings.IsTurnOnMusic, "false");
  assert.equal(map.settings.PlayerAcc, PHONE_NUMBER);
  // The device token of the logins is kept by the browser beyond this session, out of the
  // page's scripts' reach, and goes with the logins only.
  const device = (await context.cookies()).find((cookie) => cookie.name === "hc_device");
  assert.ok(device, "the login set the device cookie");
  assert.equal(device.httpOnly, true);
  assert.equal(device.path, "/pig/login.json");
  assert.ok(device.expires > Date.now() / 1000 + 300 * 86400, `it expires at ${device.expires}`);
});

test("the server's policy refused nothing the journey did", async () => {
  const refused = context.log.filter((line) => /Content Security Policy|Refused to/.test(line));
  assert.deepEqual(refused, []);
});
