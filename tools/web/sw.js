// The service worker: keeps this build of the game for playing with no network. Installing it
// fetches every file of the build into a cache named after the build's id (tools/web/package.py
// writes the id and the list in); a new build is a new sw.js, which the browser finds on the next
// visit, caches in full, and then takes over from the old one, whose cache goes. Requests for the
// build's files are answered from the cache, anything else from the network. Scenario runs
// (pages with ?script=) always get the files from the network, so tests run the build on disk.
'use strict';
const BUILD_ID = '@BUILD_ID@';
const FILES = '@FILES@';
const CACHE = 'lifeline-' + BUILD_ID;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('lifeline-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

function isScenarioRun(request) {
  try {
    const page = new URL(request.mode === 'navigate' ? request.url : request.referrer);
    return page.searchParams.has('script');
  } catch (e) {
    return false;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || isScenarioRun(request)) return;
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === '') path = './';
  if (path === null || !FILES.includes(path)) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(path === './' ? './' : path))
      .then((hit) => hit || fetch(request)));
});
