// Set-up of the game's module before its main runs (linked with --pre-js, after the index
// of the game's files that pack_assets.py writes: hoofPackageFiles, hoofPackageNames).
//
// Files: hoofcharge.data (the assets but the later chapters' pictures, and the fonts) is
// unpacked into /assets and /fonts before main runs; the page may hand it over already
// downloaded (Module.getPreloadedPackage(name, size), as for emscripten's own packages),
// else it is fetched (read, under node) through Module.locateFile. hoofcharge-late.data
// follows in the background once the game runs (no screen of a first visit shows its
// pictures before levels are won); under node, and when --level starts a run at once,
// it is unpacked before main too.
//
// Saves: the data folder /data is the browser's IndexedDB (IDBFS), read in before main
// runs and written back after every change the game makes to it (a file written and
// closed, renamed or removed: the save store's, the settings' and the device id's write
// points), a few at a time, and when the page is hidden. Under node the host's files are
// under /host and the working directory is the host's.
//
// Module.hoofDump(): the game's dump, parsed. Module.hoofSaved(): writes back now; a Promise
// settled once what was written so far is in IndexedDB. Module.hoofPlaceOverlay: places the edit box's
// <input> over the canvas (TextOverlay.cpp).

function hoofPackageBytes(name) {
  if (Module["getPreloadedPackage"]) {
    var given = Module["getPreloadedPackage"](locateFile(name), 0);
    if (given) return Promise.resolve(given);
  }
  if (ENVIRONMENT_IS_NODE) {
    var read = require("fs").readFileSync(locateFile(name));
    return Promise.resolve(read.buffer.slice(read.byteOffset, read.byteOffset + read.byteLength));
  }
  return fetch(locateFile(name), { credentials: "same-origin" }).then(function (response) {
    if (!response.ok) throw new Error(name + ": HTTP status " + response.status);
    return response.arrayBuffer();
  });
}

// Writes the package's files; returns their paths.
function hoofUnpack(part, bytes) {
  var paths = [];
  for (var path in hoofPackageFiles) {
    var where = hoofPackageFiles[path];
    if (where[0] !== part) continue;
    FS.mkdirTree(path.substring(0, path.lastIndexOf("/")));
    FS.writeFile(path, new Uint8Array(bytes, where[1], where[2] - where[1]));
    paths.push(path);
  }
  return paths;
}

function hoofLoadLate() {
  return hoofPackageBytes(hoofPackageNames["late"]).then(function (bytes) {
    var paths = hoofUnpack("late", bytes);
    // Once the game runs, pictures it asked for too early are to be loaded again.
    if (runtimeInitialized) {
      var relative = paths.map(function (path) { return path.replace(/^\/assets\//, ""); });
      var text = allocateUTF8(relative.join("\n"));
      Module["_hoof_files_arrived"](text);
      _free(text);
    }
  }, function (error) {
    err("assets: the later chapters' pictures did not arrive (" + error + "); they are missing");
  });
}

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function hoofUnpackFiles() {
  addRunDependency("hoof-files");
  var first = hoofPackageBytes(hoofPackageNames["first"]).then(function (bytes) {
    hoofUnpack("first", bytes);
  });
  var lateFirst = ENVIRONMENT_IS_NODE || (Module["arguments"] || []).indexOf("--level") >= 0;
  var ready = lateFirst ? first.then(hoofLoadLate) : first;
  ready.then(function () {
    removeRunDependency("hoof-files");
    if (!lateFirst) hoofLoadLate();
  }, function (error) {
    abort("the game's files could not be loaded: " + error);
  });
});
Module["preRun"].push(function hoofMountFolders() {
  FS.mkdir("/data");
  if (ENVIRONMENT_IS_NODE) {
    FS.mkdir("/host");
    FS.mount(NODEFS, { root: "/" }, "/host");
    FS.chdir("/host" + process.cwd());
    return;
  }
  if (typeof indexedDB === "undefined") {
    err("saves: this browser has no IndexedDB; settings and saves last until the page closes");
    return;
  }
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("hoof-saves");
  FS.syncfs(true, function (error) {
    if (error) err("saves: cannot read the saved game (" + error + "); starting without it");
    removeRunDependency("hoof-saves");
    hoofWatchWrites();
  });
});

var hoofSaving = null;    // the sync in progress (a Promise), or null
var hoofSaveAgain = false;  // a change came during it
var hoofSaveQueued = false;

function hoofPersist() {
  if (hoofSaving) {
    hoofSaveAgain = true;
    return hoofSaving;
  }
  hoofSaving = new Promise(function (resolve) {
    FS.syncfs(false, function (error) {
      if (error) err("saves: cannot write to the browser's storage (" + error + ")");
      resolve();
    });
  }).then(function () {
    hoofSaving = null;
    if (hoofSaveAgain) {
      hoofSaveAgain = false;
      return hoofPersist();
    }
  });
  return hoofSaving;
}

function hoofSchedulePersist() {
  if (hoofSaveQueued) return;
  hoofSaveQueued = true;
  // After the frame that wrote: a save of several files and their renames goes together.
  setTimeout(function () {
    hoofSaveQueued = false;
    hoofPersist();
  }, 0);
}

function hoofInData(path) {
  return typeof path === "string" && (path === "/data" || path.indexOf("/data/") === 0);
}

function hoofWatchWrites() {
  var watch = function (name, changes) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(this, arguments);
      if (changes.apply(null, arguments)) hoofSchedulePersist();
      return result;
    };
  };
  var O_ACCMODE = 3;
  watch("close", function (stream) { return hoofInData(stream.path) && (stream.flags & O_ACCMODE) !== 0; });
  watch("rename", function (from, to) { return hoofInData(from) || hoofInData(to); });
  watch("unlink", hoofInData);
  watch("rmdir", hoofInData);
  watch("mkdir", hoofInData);
  if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", function () {
      if (document.hidden) hoofPersist();
    });
  }
  if (typeof addEventListener === "function") addEventListener("pagehide", hoofPersist);
}

Module["hoofSaved"] = function () {
  return hoofPersist();
};

Module["hoofDump"] = function () {
  return JSON.parse(UTF8ToString(Module["_hoof_dump"]()));
};

Module["hoofPlaceOverlay"] = function (x, y, w, h) {
  var input = document.getElementById("hoof-text-input");
  var canvas = document.getElementById("canvas");
  if (!input || !canvas) return;
  var box = canvas.getBoundingClientRect();
  input.style.left = box.left + x + "px";
  input.style.top = box.top + y + "px";
  input.style.width = Math.max(w, 1) + "px";
  input.style.height = Math.max(h, 1) + "px";
};
