// Runs the web build's game under node, as the native executable runs headless: the
// arguments are the game's own. The web build sees the host's files under /host (its
// working directory is the host's), so absolute file arguments are moved there. Exits
// with the game's status.
//
// usage: node --no-experimental-fetch bench/web/node_run.cjs WEB_DIR GAME_ARGS...
"use strict";
const path = require("node:path");

const [dir, ...args] = process.argv.slice(2);
const FILE_OPTIONS = new Set(["--script", "--data-dir", "--dump", "--screenshot", "--assets"]);
for (let i = 1; i < args.length; ++i) {
  if (FILE_OPTIONS.has(args[i - 1]) && path.isAbsolute(args[i])) args[i] = `/host${args[i]}`;
}

const create = require(path.resolve(dir, "hoofcharge.js"));
create({
  arguments: args,
  locateFile: (name) => path.resolve(dir, name),
  onExit: (status) => process.exit(status),
}).catch((error) => {
  console.error(`node_run: ${error && error.message ? error.message : error}`);
  process.exit(1);
});
