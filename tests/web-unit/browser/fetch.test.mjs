// The web build's HTTP backend (engine/src/web/FetchHttpClient.cpp) in Debian's headless
// Chromium, against a real HTTP server on 127.0.0.1 that serves the probe page too (one
// origin, as the game server serves the game): replies come in the order sent, a POST body
// goes out byte for byte as a form, the browser keeps the cookies the server sets, and
// time-outs, error statuses, refused connections and over-long replies fail with the
// desktop's texts. PROBE_DIR names the folder of web_fetch_probe.js and .wasm.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import path from "node:path";
import { test } from "node:test";
import { chromium } from "playwright-core";

const probeDir = process.env.PROBE_DIR;
const chromiumPath = process.env.HOOF_CHROMIUM || "/usr/bin/chromium";
const page = `<!doctype html><meta charset="utf-8"><body><script>
var Module = { arguments: JSON.parse(decodeURIComponent(location.hash.slice(1))),
  print: (line) => console.log(line), printErr: (line) => console.log("err " + line) };
</script><script src="web_fetch_probe.js"></script>`;

function serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://x");
    const send = (status, body, headers = {}) => {
      response.writeHead(status, { "Content-Type": "text/plain", ...headers });
      response.end(body);
    };
    if (url.pathname === "/") return send(200, page, { "Content-Type": "text/html" });
    if (url.pathname.startsWith("/web_fetch_probe.")) {
      const type = url.pathname.endsWith(".wasm") ? "application/wasm" : "text/javascript";
      return send(200, fs.readFileSync(path.join(probeDir, url.pathname)), { "Content-Type": type });
    }
    if (url.pathname === "/slow") return setTimeout(() => send(200, "slow"), 400);
    if (url.pathname === "/fast") return send(200, "fast");
    if (url.pathname === "/echo") {
      const parts = [];
      request.on("data", (part) => parts.push(part));
      return request.on("end", () =>
        send(200, `${request.method} ${request.headers["content-type"]} ${Buffer.concat(parts).toString("hex")}`));
    }
    if (url.pathname === "/login") return send(200, "in", { "Set-Cookie": "hc_session=t0k3n; Path=/; HttpOnly; SameSite=Strict" });
    if (url.pathname === "/whoami") return send(200, request.headers.cookie || "none");
    if (url.pathname === "/missing") return send(404, "no");
    if (url.pathname === "/hang") return;  // never answers
    if (url.pathname === "/endless") {
      response.writeHead(200, { "Content-Type": "application/octet-stream" });
      const chunk = Buffer.alloc(64 * 1024, 120);
      const more = () => { if (response.write(chunk)) setImmediate(more); else response.once("drain", more); };
      response.on("close", () => response.destroy());
      return more();
    }
    send(404, "unknown");
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function closedPort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

async function runProbe(base, args) {
  const flags = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-first-run"];
  if (process.getuid?.() === 0) flags.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
  try {
    const tab = await browser.newPage();
    const lines = [];
    const done = new Promise((resolve) => tab.on("console", (message) => {
      if (message.text() === "done") resolve();
      else lines.push(message.text());
    }));
    await tab.goto(`${base}/#${encodeURIComponent(JSON.stringify(args))}`);
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`the probe did not end: ${lines}`)), 30000);
    });
    await Promise.race([done, late]).finally(() => clearTimeout(timer));
    return { replies: lines.filter((l) => l.startsWith("{")).map((l) => JSON.parse(l)), cookies: await tab.context().cookies() };
  } finally {
    await browser.close();
  }
}

test("fetch backend: order, bodies, cookies, time-outs and failures as on the desktop", async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const refused = `http://127.0.0.1:${await closedPort()}/`;
  try {
    const { replies, cookies } = await runProbe(base, [
      "2", "1",
      "GET", `${base}/slow`, "GET", `${base}/fast`,
      "POST", `${base}/echo`, "acc=13800000000&psw=a b%26c",
      "GET", `${base}/login`, "GET", `${base}/whoami`,
      "GET", `${base}/missing`, "GET", `${base}/hang`, "GET", refused,
      "GET", `${base}/endless`, "GET", "ftp://127.0.0.1/x", "GET", `${base}/fast`,
    ]);
    assert.deepEqual(replies.map((r) => r.tag), ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"],
                     "delivered in the order sent");
    const [slow, fast, echo, login, whoami, missing, hang, refusedReply, endless, ftp, last] = replies;
    assert.equal(slow.body, "slow");
    assert.equal(fast.body, "fast");
    assert.ok(slow.succeed && fast.succeed && last.succeed);
    const body = Buffer.from("acc=13800000000&psw=a b%26c").toString("hex");
    assert.equal(echo.body, `POST application/x-www-form-urlencoded ${body}`);
    assert.ok(login.succeed);
    assert.equal(whoami.body, "hc_session=t0k3n", "the browser sent back the session cookie");
    assert.ok(cookies.some((c) => c.name === "hc_session" && c.httpOnly));
    assert.deepEqual([missing.succeed, missing.code, missing.error], [false, 404, "HTTP status 404"]);
    assert.deepEqual([hang.succeed, hang.code], [false, 0]);
    assert.match(hang.error, /^Operation timed out after 1000 milliseconds with 0 bytes received$/);
    assert.deepEqual([refusedReply.succeed, refusedReply.code], [false, 0]);
    assert.match(refusedReply.error, /^Couldn't connect to server/);
    assert.deepEqual([endless.succeed, endless.bytes], [false, 0]);
    assert.equal(endless.error, "reply body over 1048576 bytes: the transfer was ended there");
    assert.equal(ftp.error, "Protocol not supported (only http and https)");
  } finally {
    server.closeAllConnections();
    server.close();
  }
});
