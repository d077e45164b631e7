// The web build's benchmarks, each figure against its anchor measured in the same run
// (bench/README.md): the last line is "ratios: FIGURE/ANCHOR = R (A vs B UNIT); ...".
//
//  1. Busiest run frame: the game's frame callback in headless Chromium (update and the
//     WebGL drawing calls, mean over 10 s after 10 s of play, a 480 x 900 page at one device
//     pixel a CSS pixel, the charge pressed whenever it is ready) against the native
//     build's frame of the same level at the same size (bench_run's update + software
//     drawing). Target <= 2.
//  2. Simulation speed: 5 minutes of game time of that level headless, the charge key
//     pressed every 0.25 s, the web build under node against the native executable (the
//     same play: both are deterministic); startup taken out by a one-frame run of each,
//     the fastest of three runs of each kind.
//  3. First load: the bytes a first visit transfers up to the first title frame
//     (compressed, headers included; not the later chapters' pictures, which the game
//     fetches once it runs) against the same files' decoded size. Target: <= 6 MB.
//  4. Navigation to the first drawn title frame on loopback, a cold visit (fresh profile)
//     and a warm one (the service worker's copy), against the targets 3 s and 1 s.
//
// usage: node bench/web/bench.mjs
// env:   HOOF_WEB_ROOT (default build-web/web), HOOF_NATIVE_BIN (default
//        build-release/bin: hoofcharge, hoofcharge-server, bench_run), HOOF_ASSETS
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
process.env.HOOF_WEB_ROOT ||= path.join(root, "build-web/web");
process.env.HOOF_NATIVE_BIN ||= path.join(root, "build-release/bin");
process.env.HOOF_ASSETS ||= path.join(root, "assets");
const { dump, findNode, launchBrowser, screenOf, startServer, tempDir } = await import("../../tests/web/harness.mjs");

const say = (line) => console.log(line);
const ratio = (name, mine, anchor, unit) => mine > 0 && anchor > 0
  ? `${name} = ${(mine / anchor).toFixed(3)} (${mine.toPrecision(5)} vs ${anchor.toPrecision(5)} ${unit})`
  : `${name} = n/a (not run)`;

// The native frame: bench_run picks the busiest level and measures its frames.
function nativeFrame() {
  const out = path.join(tempDir("bench-web"), "run.json");
  const run = spawnSync(path.join(process.env.HOOF_NATIVE_BIN, "bench_run"),
    ["--benchmark_filter=BM_BusiestRunFrame", `--benchmark_out=${out}`, "--benchmark_out_format=json"],
    { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`bench_run failed:\n${run.stdout}${run.stderr}`);
  const result = JSON.parse(fs.readFileSync(out, "utf8")).benchmarks.find((b) => b.name.startsWith("BM_BusiestRunFrame"));
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  return { level: result.level, ms: (result.frame_fraction * 1000) / 60, objects: result.road_objects };
}

// Times every frame callback of the page's game, its drawing finished (gl.finish waits
// for the GPU process, here SwiftShader, to draw what the frame asked for, as the native
// software renderer does within its frame): wraps requestAnimationFrame before the game's
// module takes it. Also keeps the frames' start times, for the rate the page reached.
function timeFrames() {
  const original = window.requestAnimationFrame.bind(window);
  window.hoofFrameTimes = [];
  window.hoofFrameStarts = [];
  let gl = null;
  window.requestAnimationFrame = (callback) => original((time) => {
    const start = performance.now();
    callback(time);
    // Asked only once the game runs: asking earlier would make the context itself.
    if (!window.hoofCharge) return;
    const canvas = document.getElementById("canvas");
    gl ||= canvas.getContext("webgl2") || canvas.getContext("webgl");
    gl?.finish();
    window.hoofFrameTimes.push(performance.now() - start);
    window.hoofFrameStarts.push(start);
  });
}

async function browserFrame(server, level) {
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 480, height: 900 }, deviceScaleFactor: 1 });
    await context.addInitScript(timeFrames);
    const page = await context.newPage();
    await page.goto(`${server.url}/play/?seed=7&level=${level}`);
    await page.waitForFunction(() => document.body.dataset.state === "running", null, { timeout: 60000 });
    // Levels 1 and 5 open with the guide's pages the first time; a click turns each.
    await page.waitForTimeout(1000);
    for (let i = 0; i < 10 && findNode(await dump(page), (n) => n.type === "NewerGuide"); ++i) {
      await page.mouse.click(240, 450);
      await page.waitForTimeout(600);
    }
    const charge = async (seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        await page.keyboard.press("Space");
        await page.waitForTimeout(250);
      }
    };
    await charge(10);
    await page.evaluate(() => {
      window.hoofFrameTimes = [];
      window.hoofFrameStarts = [];
    });
    await charge(10);
    const { times, starts } = await page.evaluate(() => ({ times: window.hoofFrameTimes, starts: window.hoofFrameStarts }));
    const state = await dump(page);
    const rate = (starts.length - 1) / ((starts[starts.length - 1] - starts[0]) / 1000);
    say(`browser: ${times.length} frames of level ${level} (${rate.toFixed(1)} a second, worst ` +
      `${Math.max(...times).toFixed(2)} ms) on screen ${screenOf(state)}, runner ` +
      `${findNode(state, (n) => n.type === "ClassPerson") ? "on the road" : "gone"}`);
    return times.reduce((a, b) => a + b, 0) / Math.max(1, times.length);
  } finally {
    await browser.close();
  }
}

// `frames` frames of play with the charge key every 15 frames.
function headlessScript(frames) {
  let script = "";
  for (let i = 0; i < frames; i += 15) script += "key action\nwait 0.25\n";
  return script;
}

function timeRun(command, args, cwd) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command, args, { cwd, encoding: "utf8", timeout: 600000 });
  if (run.status !== 0) throw new Error(`${command} ${args.join(" ")} failed:\n${run.stdout}${run.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// The same headless runs natively and under node (the web build's run-node.js, which
// sees the host's files from the working directory: the paths here are relative). Each
// runs in a data folder whose settings say the guide was seen (else level 5 waits on its
// guide's pages), written by a run of the same build first.
function simulation(level) {
  const dir = tempDir("bench-sim");
  const seconds = 300;
  fs.writeFileSync(path.join(dir, "long.script"), headlessScript(seconds * 60));
  fs.writeFileSync(path.join(dir, "short.script"), "wait 0.01\n");
  fs.writeFileSync(path.join(dir, "guide-seen.script"), "setting IsGuide1 true\nsetting IsGuide2 true\nwait 0.1\n");
  const options = ["--headless", "--server", "http://127.0.0.1:9"];
  const play = (script, data) => [...options, "--seed", "7", "--level", String(level), "--data-dir", data, "--script", script];
  const wall = (run, name) => {
    run([...options, "--data-dir", name, "--script", "guide-seen.script"]);
    const fastest = (script) => Math.min(...[1, 2, 3].map((i) => {
      const data = `${name}-${script}-${i}`;
      fs.cpSync(path.join(dir, name), path.join(dir, data), { recursive: true });
      return run(play(script, data));
    }));
    return fastest("long.script") - fastest("short.script");
  };
  const native = (args) => timeRun(path.join(process.env.HOOF_NATIVE_BIN, "hoofcharge"), args, dir);
  const node = (args) => timeRun(process.execPath,
    ["--no-experimental-fetch", path.join(process.env.HOOF_WEB_ROOT, "run-node.js"), ...args], dir);
  try {
    return { node: seconds / wall(node, "node"), native: seconds / wall(native, "native") };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function firstLoad(server) {
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const titleTime = async () => {
      await page.goto(`${server.url}/play/`);
      return page.waitForFunction(() => {
        const game = window.hoofCharge;
        if (!game) return false;
        const dumped = game.hoofDump ? game.hoofDump() : game.ccall("hoof_dump", "string", [], []);
        const state = typeof dumped === "string" ? JSON.parse(dumped) : dumped;
        return state.scene && state.scene.children[0]?.type === "FirstPage" && state.frame > 0 && performance.now();
      }, null, { polling: "raf", timeout: 60000 }).then((handle) => handle.jsonValue());
    };
    const cold = await titleTime();
    // The late pictures are not part of it: the game fetches them once it runs.
    const sizes = await page.evaluate(() => {
      const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
        .filter((entry) => !/\/hoofcharge-late\.[0-9a-f]+\.data$/.test(entry.name));
      return { transferred: entries.reduce((sum, e) => sum + e.transferSize, 0),
        decoded: entries.reduce((sum, e) => sum + e.decodedBodySize, 0),
        files: entries.map((e) => `${e.name.split("/").pop() || "index"} ${e.transferSize}`) };
    });
    say(`first load: ${sizes.files.join(", ")}`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(1000);
    const warm = await titleTime();
    return { ...sizes, cold, warm };
  } finally {
    await browser.close();
  }
}

const server = await startServer(["--daily-gift", "0"]);
const lines = [];
try {
  const native = nativeFrame();
  say(`native: busiest level ${native.level} (${native.objects.toFixed(1)} road objects), ${native.ms.toFixed(3)} ms a frame`);
  const browserMs = await browserFrame(server, native.level);
  lines.push(ratio("busiest frame Chromium/native (target <= 2)", browserMs, native.ms, "ms per frame"));
  let speed = null;
  try {
    speed = simulation(native.level);
  } catch (error) {
    say(`simulation under node not measured: ${error.message}`);
  }
  lines.push(ratio("simulation node/native", speed?.node ?? 0, speed?.native ?? 0, "game s per wall s"));
  const load = await firstLoad(server);
  const mb = 1e6;
  lines.push(ratio("first load compressed/decoded (target: compressed <= 6 MB)", load.transferred / mb, load.decoded / mb, "MB"));
  lines.push(ratio("first title frame cold/target (target <= 1)", load.cold, 3000, "ms"));
  lines.push(ratio("first title frame warm/target (target <= 1)", load.warm, 1000, "ms"));
} finally {
  await server.stop();
}
say(`ratios: ${lines.join("; ")}`);
