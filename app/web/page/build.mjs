#!/usr/bin/env node
// The page step of the web build. In the build's output folder (where the link wrote
// hoofcharge.js, .wasm and .data) it writes what the game server serves at /play/:
//   - the game's three files again under names carrying their content's hash, and the
//     page's own style, loader script and icons likewise (cached for good by browsers);
//   - index.html, manifest.webmanifest and sw.js under fixed names (never cached), the
//     loader and the service worker told the versioned names;
//   - a .br and a .gz sibling of every file that compresses, for the server to send to
//     browsers that accept them;
// and removes the versioned files of earlier builds.
//
// usage: build.mjs --out DIR --icon PNG
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { decodePng, encodePng, scaleImage } from "./png.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    console.error(`build.mjs: ${name} is missing (usage: build.mjs --out DIR --icon PNG)`);
    process.exit(2);
  }
  return process.argv[at + 1];
}

const out = option("--out");
const iconPath = option("--icon");
const written = new Set();

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch (error) {
    console.error(`build.mjs: cannot read ${file}: ${error.message}`);
    process.exit(1);
  }
}

// Writes BYTES as STEM.<hash>.EXT and returns that name.
function versioned(stem, ext, bytes) {
  const hash = crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 12);
  return write(`${stem}.${hash}.${ext}`, bytes);
}

function write(name, bytes) {
  const file = path.join(out, name);
  // Unchanged files are left alone, so their time stamps (and the compressed siblings)
  // stay valid.
  if (!fs.existsSync(file) || !fs.readFileSync(file).equals(Buffer.from(bytes))) {
    fs.writeFileSync(file, bytes);
  }
  written.add(name);
  return name;
}

function fill(template, values) {
  let text = template;
  for (const [key, value] of Object.entries(values)) {
    if (!text.includes(key)) throw new Error(`the page template lacks ${key}`);
    text = text.split(key).join(value);
  }
  return text;
}

const source = (name) => read(path.join(here, name)).toString("utf8");

// The game's files, as the link wrote them; hoofcharge-late.data (the pictures the game
// fetches itself once it runs) where the build makes one.
const game = {};
for (const [key, stem, ext] of [["js", "hoofcharge", "js"], ["wasm", "hoofcharge", "wasm"],
  ["data", "hoofcharge", "data"], ["late", "hoofcharge-late", "data"]]) {
  const file = path.join(out, `${stem}.${ext}`);
  if (key === "late" && !fs.existsSync(file)) continue;
  const bytes = read(file);
  game[key] = { name: versioned(stem, ext, bytes), size: bytes.length };
}

const icon = decodePng(read(iconPath), iconPath);
const icons = {};
for (const size of [180, 192, 256]) {
  const scaled = size === icon.width ? icon : scaleImage(icon, size);
  icons[size] = versioned(`icon-${size}`, "png", encodePng(scaled));
}

const style = versioned("page", "css", source("page.css"));
const files = {
  script: game.js.name,
  wasm: game.wasm.name,
  data: game.data.name,
  late: game.late ? game.late.name : null,
  sizes: { script: game.js.size, wasm: game.wasm.size, data: game.data.size },
};
const boot = versioned("boot", "js", fill(source("boot.js"), { "/*@FILES@*/ null": JSON.stringify(files) }));

const manifestIcons = [192, 256].map((size) => ({ src: icons[size], sizes: `${size}x${size}`, type: "image/png", purpose: "any" }));
write("manifest.webmanifest", fill(source("manifest.webmanifest"), { '"@ICONS@"': JSON.stringify(manifestIcons) }));
write("index.html", fill(source("index.html"), { "@STYLE@": style, "@BOOT@": boot, "@ICON_180@": icons[180], "@ICON_192@": icons[192], "@ICON_256@": icons[256] }));

const cached = [boot, style, game.js.name, game.wasm.name, game.data.name, icons[180], icons[192], icons[256]];
if (game.late) cached.push(game.late.name);
const page = fs.readFileSync(path.join(out, "index.html"));
const pageHash = crypto.createHash("sha256").update(page).digest("hex").slice(0, 16);
const version = crypto.createHash("sha256").update(cached.join("\n")).update(page).digest("hex").slice(0, 12);
write("sw.js", fill(source("sw.js"), {
  '/*@VERSION@*/ "dev"': JSON.stringify(version),
  "/*@VERSIONED@*/ []": JSON.stringify(cached),
  '/*@PAGE_HASH@*/ ""': JSON.stringify(pageHash),
}));

// Compressed siblings, kept only where they save something (PNG pictures do not shrink).
// The large files get brotli's quality 9: 11 takes minutes on the data for a few percent.
let firstLoad = 0;
for (const name of [...written]) {
  if (name.endsWith(".png")) continue;
  const bytes = fs.readFileSync(path.join(out, name));
  const quality = bytes.length > 1 << 20 ? 9 : 11;
  const encoded = {
    br: () => zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: quality, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
    gz: () => zlib.gzipSync(bytes, { level: 9 }),
  };
  for (const [ext, encode] of Object.entries(encoded)) {
    const sibling = `${name}.${ext}`;
    const file = path.join(out, sibling);
    const fresh = fs.existsSync(file) && fs.statSync(file).mtimeMs >= fs.statSync(path.join(out, name)).mtimeMs;
    if (!fresh) {
      const packed = encode();
      if (packed.length >= bytes.length * 0.97) continue;
      fs.writeFileSync(file, packed);
    }
    written.add(sibling);
  }
}

// What a browser downloads before the game starts on the first visit (brotli where there
// is one): the page, its style and script, the game's three files, the icons of the tab
// and the loading panel; the late pictures follow while it runs.
for (const name of ["index.html", style, boot, game.js.name, game.wasm.name, game.data.name, icons[192], icons[256], "manifest.webmanifest"]) {
  const br = path.join(out, `${name}.br`);
  firstLoad += fs.statSync(written.has(`${name}.br`) ? br : path.join(out, name)).size;
}

// Versioned files and siblings of earlier builds.
const ours = /^(hoofcharge|hoofcharge-late|boot|page|icon-\d+)\.[0-9a-f]{12}\.[a-z]+(\.(br|gz))?$|^(index\.html|sw\.js|manifest\.webmanifest)\.(br|gz)$/;
for (const name of fs.readdirSync(out)) {
  if (ours.test(name) && !written.has(name)) fs.rmSync(path.join(out, name));
}
console.log(`page: ${out}/index.html, first load ${(firstLoad / 1e6).toFixed(2)} MB compressed`);
