// Runs the web build's game under node as a program, with the desktop's command line:
//   node --no-experimental-fetch run-node.js --headless --frames 60 --dump out.json
// (the module's file system shows the host's under /host, the working directory is the
// host's, so relative paths name host files). Exits with the game's status.
"use strict";
const path = require("path");
const createHoofCharge = require(path.join(__dirname, "hoofcharge.js"));
createHoofCharge({
  arguments: process.argv.slice(2),
  locateFile: (name) => path.join(__dirname, name),
  onExit: (status) => process.exit(status),
  onAbort: () => process.exit(1),
}).catch((error) => {
  console.error("hoofcharge: " + (error && error.stack ? error.stack : error));
  process.exit(1);
});
