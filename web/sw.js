// Keeps the game's files on the device, so the page starts and plays with no network. The hashed
// files never change, so they come from the copy kept here; the page is asked of the network
// first, so a new build reaches a player as soon as the server is up.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tumbra-' + VERSION;
const PAGE = new URL('./', self.location).href;
const KEPT = new Set(FILES.map((name) => new URL(name, self.location).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((name) => name.startsWith('tumbra-') && name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

function isPage(url) {
  return url.href === PAGE || url.href === PAGE + 'index.html';
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  // The services (database, sign-in, time) are the game's own to reach or miss.
  if (request.mode === 'navigate' || isPage(url)) {
    event.respondWith(
      fetch(request)
        .then((response) => {
          if (response.ok) {
            const copy = response.clone();
            caches.open(CACHE).then((cache) => cache.put(PAGE, copy));
          }
          return response;
        })
        .catch(() => caches.match(PAGE, { cacheName: CACHE }).then((kept) => kept || Response.error())));
    return;
  }
  if (!KEPT.has(url.href)) return;
  event.respondWith(caches.match(url.href, { cacheName: CACHE }).then((kept) => kept || fetch(request)));
});
