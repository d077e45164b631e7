// Runs the web build's game under node, as the native executable runs headless: the
// arguments are the game's own, and the file after --script is copied into the game's
// in-memory file system first (the web build sees no host files). Exits with the game's
// status.
//
// usage: node --no-experimental-fetch bench/web/node_run.cjs WEB_DIR GAME_ARGS...
"use strict";
const fs = require("node:fs");
const path = require("node:path");

const [dir, ...args] = process.argv.slice(2);
const scriptAt = args.indexOf("--script");
const script = scriptAt >= 0 ? fs.readFileSync(args[scriptAt + 1]) : null;
if (script) args[scriptAt + 1] = "/run.script";

const create = require(path.resolve(dir, "hoofcharge.js"));
create({
  arguments: args,
  locateFile: (name) => path.resolve(dir, name),
  preRun: [
    (module) => {
      if (script) module.FS_createDataFile("/", "run.script", script, true, false);
    },
  ],
  onExit: (status) => process.exit(status),
}).catch((error) => {
  console.error(`node_run: ${error && error.message ? error.message : error}`);
  process.exit(1);
});
