// The page's service worker: it keeps this version's files (the page, its script and
// style, the game's code and data, the icons) in a cache of their own, so a repeat visit
// starts without the network and a guest can play offline. The versioned files (their
// names carry their content's hash) are answered from the cache first; the page itself
// from the network first, the cached copy when offline or slow. Nothing else is touched: the game
// server's API requests go to the network as if there were no worker, and are never cached.
"use strict";
const VERSION = /*@VERSION@*/ "dev";
const PAGE = "./";
const VERSIONED = /*@VERSIONED@*/ [];
// The start of the SHA-256 of this version's index.html.
const PAGE_HASH = /*@PAGE_HASH@*/ "";
const SHELL = ["./", "manifest.webmanifest"];
const CACHE = `hoofcharge-${VERSION}`;

const scoped = (path) => new URL(path, self.registration.scope).href;

self.addEventListener("install", (event) => {
  // The page registers the worker after its own downloads, so these come from the
  // browser's HTTP cache rather than the network again.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll([...SHELL, ...VERSIONED]))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name.startsWith("hoofcharge-") && name !== CACHE)
          .map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

async function cacheFirst(request) {
  const cached = await caches.match(request, { cacheName: CACHE });
  if (cached) return cached;
  const response = await fetch(request);
  await keep(request, response);
  return response;
}

// Into this version's cache, unless a newer worker has removed it (opening it again would
// bring back a cache that nothing removes).
async function keep(key, response) {
  if (response.ok && (await caches.has(CACHE))) {
    await (await caches.open(CACHE)).put(key, response.clone());
  }
}

// The page from the network, so a new version is seen at once; the cached copy when the
// network fails or has not answered within NETWORK_WAIT_MS (a weak signal would otherwise
// hold the start). Only this version's page is kept: a newer one, served while its own
// worker installs, refers to files this cache does not have.
const NETWORK_WAIT_MS = 3000;

async function isThisVersion(response) {
  const digest = await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer());
  const hex = Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, "0")).join("");
  return hex.startsWith(PAGE_HASH);
}

async function networkFirst(request) {
  const fromNetwork = fetch(request).then(async (response) => {
    if (response.ok && (await isThisVersion(response))) await keep(scoped(PAGE), response);
    return response;
  });
  fromNetwork.catch(() => {});  // answered from the cache meanwhile
  const cached = () => caches.match(scoped(PAGE), { cacheName: CACHE });
  const late = new Promise((resolve) => setTimeout(resolve, NETWORK_WAIT_MS)).then(cached);
  try {
    const first = await Promise.race([fromNetwork, late]);
    return first || (await fromNetwork);
  } catch (error) {
    const copy = await cached();
    if (copy) return copy;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);
  if (path === "" || path === "index.html") {
    event.respondWith(networkFirst(request));
  } else if (VERSIONED.includes(path) || SHELL.includes(path)) {
    event.respondWith(cacheFirst(request));
  }
});
