// kettavo-sw.js: the service worker that keeps the whole site in the browser,
// so the game starts with no network once it has been visited.
//
// The build writes SITE below (scripts/write-service-worker.py): the site's
// files and a version that is a hash of their contents, so every build with a
// changed file is a new worker to the browser, which checks this script on
// every visit. Each version keeps its files in a cache of its own, filled
// completely before the worker is installed, and a page is served wholly from
// one cache: never an older index.html beside a newer kettavo.wasm.
//
// How a new build takes over: the new worker installs beside the running one
// and waits. The page (kettavo-page.js) tells it to take over only while the
// game rests at its menu, then reloads itself once into the new build; a game
// in progress is never cut short for an update. The old caches go as the new
// worker activates.
'use strict';

const SITE = {"version": "", "files": []};  // written by the build
const CACHE_PREFIX = 'kettavo-site-';
const CACHE = CACHE_PREFIX + SITE.version;

self.addEventListener('install', (event) => {
  // Revalidated with the server rather than taken from the HTTP cache, which
  // may still hold the previous build's copy of a file.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(
      SITE.files.map((name) => new Request(name, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
      .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The site's folder itself is its index.html.
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : url.href;
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(key, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request)));
});
