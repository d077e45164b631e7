// Starts the game on its page: checks that the browser can run it (WebAssembly, WebGL),
// downloads the game's code and data with a progress bar of the bytes received, hands
// them to the game's module and registers the service worker that keeps a copy for
// offline play. The build step fills in FILES (the versioned names and their sizes).
// The page loads this script async: the downloads start while the page is still being
// read, the page's elements are used once it has been.
(() => {
  "use strict";
  const FILES = /*@FILES@*/ null;

  const byId = (id) => document.getElementById(id);
  const pageRead = new Promise((resolve) => {
    if (document.readyState !== "loading") resolve();
    else document.addEventListener("DOMContentLoaded", resolve, { once: true });
  });
  const setState = (state) => {
    document.body.dataset.state = state;
  };
  const show = (id) => {
    byId("loading").hidden = true;
    byId(id).hidden = false;
    setState(id);
  };

  // Set once the game's files are in: a failure after that is the game's own stop, not
  // the network's.
  let downloaded = false;

  // A failed download or the game's stop: each has its panel, with the error's text below
  // for a report.
  function fail(error) {
    const state = document.body.dataset.state;
    if (state === "failed" || state === "stopped") return;
    const panel = downloaded ? "stopped" : "failed";
    console.error("hoofcharge:", error);
    byId(`${panel}-detail`).textContent = String(error && error.message ? error.message : error);
    byId("canvas").hidden = true;
    show(panel);
  }

  function canRunWasm() {
    return typeof WebAssembly === "object" && typeof WebAssembly.instantiate === "function";
  }

  // The game draws through SDL's OpenGL ES 2 renderer, i.e. WebGL 1. A scratch canvas is
  // asked, so the game's own canvas gets its context fresh.
  function canDrawWebGl() {
    try {
      const scratch = document.createElement("canvas");
      return Boolean(scratch.getContext("webgl") || scratch.getContext("experimental-webgl"));
    } catch {
      return false;
    }
  }

  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

  // Bytes received across all downloads, shown against the known sizes of the files
  // (what arrives after decompression, so the two agree however the server encodes).
  function progressMeter(total) {
    let received = 0;
    return (bytes) => {
      received += bytes;
      const bar = byId("progress");
      if (!bar) return;  // the page is still being read
      bar.value = Math.min(1, received / total);
      byId("progress-text").textContent =
        `正在下载 ${megabytes(received)} / ${megabytes(total)} MB（Downloading）`;
    };
  }

  // Stops the downloads when the browser turns out unable to draw the game.
  const stopDownloads = new AbortController();

  async function fetchOk(url) {
    const response = await fetch(url, { signal: stopDownloads.signal });
    if (!response.ok) throw new Error(`${url}: HTTP ${response.status} ${response.statusText}`);
    return response;
  }

  // Reads a response's body, counting its bytes as they arrive.
  async function readCounting(response, onBytes) {
    if (!response.body) {
      const whole = await response.arrayBuffer();
      onBytes(whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const whole = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole.buffer;
  }

  async function download(url, onBytes) {
    return readCounting(await fetchOk(url), onBytes);
  }

  // The game's code compiles while it downloads, and the browser keeps the compiled code
  // for the next visit (it does so for a streamed response, not for bytes handed over);
  // a copy of the response counts the bytes for the bar.
  async function compileWasm(url, onBytes) {
    const response = await fetchOk(url);
    const counted = readCounting(response.clone(), onBytes);
    const streams = WebAssembly.compileStreaming &&
      (response.headers.get("Content-Type") || "").startsWith("application/wasm");
    const compiled = streams
      ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
    const [module] = await Promise.all([compiled, counted]);
    return module;
  }

  function loadScript(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${url}: could not be loaded`));
      document.head.appendChild(script);
    });
  }

  // Options a link may set: the random seed and a level to start a guest's run in (as
  // the desktop game's --seed and --level take them). Nothing that names a server, a
  // folder or a file is taken from the address.
  function gameArguments() {
    const query = new URLSearchParams(location.search);
    const args = [];
    const seed = query.get("seed");
    if (seed !== null && /^\d{1,9}$/.test(seed)) args.push("--seed", seed);
    const level = query.get("level");
    if (level !== null && /^\d{1,2}$/.test(level) && Number(level) >= 1 && Number(level) <= 25) {
      args.push("--level", level);
    }
    return args;
  }

  // Fullscreen on the first tap where the browser allows it (not on iPhones); portrait
  // is then locked where that is possible too. A refusal leaves the page as it is.
  function fullscreenOnFirstTap() {
    const root = document.documentElement;
    if (!document.fullscreenEnabled || !root.requestFullscreen) return;
    const enter = () => {
      if (document.fullscreenElement) return;
      root
        .requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
        .catch(() => {});
    };
    document.addEventListener("pointerup", enter, { once: true, capture: true, passive: true });
  }

  // Resolves once the game's own download of the late pictures has finished (or after a
  // minute, or at once when there is none).
  function latePicturesIn() {
    if (!FILES.late || typeof PerformanceObserver !== "function") return Promise.resolve();
    return new Promise((resolve) => {
      const observer = new PerformanceObserver((list) => {
        if (list.getEntries().some((entry) => entry.name.endsWith(`/${FILES.late}`))) done();
      });
      const timer = setTimeout(() => done(), 60000);
      function done() {
        observer.disconnect();
        clearTimeout(timer);
        resolve();
      }
      observer.observe({ type: "resource", buffered: true });
    });
  }

  // The worker copies every file of this version into its cache from the browser's HTTP
  // cache: it is registered once the page has them all, so nothing comes twice.
  function registerServiceWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    latePicturesIn()
      .then(() => navigator.serviceWorker.register("sw.js"))
      .catch((error) => console.warn("hoofcharge: no offline copy:", error));
  }

  async function start() {
    if (!canRunWasm()) return pageRead.then(() => show("no-wasm"));
    const sizes = FILES.sizes;
    const onBytes = progressMeter(sizes.wasm + sizes.data);
    const downloads = Promise.all([
      compileWasm(FILES.wasm, onBytes),
      download(FILES.data, onBytes),
      loadScript(FILES.script),
    ]);
    // The WebGL check starts the browser's GPU side, which takes a while the first time:
    // the downloads are under way meanwhile.
    if (!canDrawWebGl()) {
      stopDownloads.abort();
      downloads.catch(() => {});
      return pageRead.then(() => show("no-webgl"));
    }
    await pageRead;
    setState("loading");
    let [wasm, data] = await downloads;
    downloaded = true;
    // The game fetches hoofcharge-late.data itself once it runs, through locateFile.
    const names = { "hoofcharge.wasm": FILES.wasm, "hoofcharge.data": FILES.data };
    if (FILES.late) names["hoofcharge-late.data"] = FILES.late;
    const canvas = byId("canvas");
    const module = await createHoofCharge({
      canvas,
      arguments: gameArguments(),
      locateFile: (name) => names[name] || name,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => {
          done(instance, wasm);
          wasm = null;
        }, fail);
        return {};
      },
      // The first package, downloaded here already (once; any other is the game's own).
      getPreloadedPackage(name) {
        if (name !== FILES.data || !data) return null;
        const package_ = data;
        data = null;
        return package_;
      },
      onAbort: (what) => fail(new Error(`the game stopped: ${what}`)),
      // The player quit (the title page's or the chapter map's quit question): a page
      // cannot close itself, so it offers a new start.
      onExit: () => {
        byId("canvas").hidden = true;
        show("ended");
      },
    });
    window.hoofCharge = module;
    byId("loading").hidden = true;
    setState("running");
    canvas.focus();
    fullscreenOnFirstTap();
    registerServiceWorker();
  }

  pageRead.then(() => byId("again").addEventListener("click", () => location.reload()));
  window.addEventListener("unhandledrejection", (event) => pageRead.then(() => fail(event.reason)));
  start().catch((error) => pageRead.then(() => fail(error)));
})();
