// Set-up of the game's module before its main runs (linked with --pre-js).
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

Module["preRun"] = Module["preRun"] || [];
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
