// SPDX-License-Identifier: MIT
// The served page's service worker (tvhost_add_web_page fills in the
// names): after one visit the page plays with the network off. Network
// first, so a new build is seen at once while online; the cache answers
// only when the network does not.
'use strict';
const cacheName = 'tvhost-@TVHOST_WEB_VERSION@-page-@TVHOST_PAGE_NAME@';
const files = ['./', 'index.html', '@TVHOST_PAGE_SCRIPT@', '@TVHOST_PAGE_WASM@', 'manifest.webmanifest',
               'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // Only whole, good answers are kept: an error page never replaces a file.
    if (response.ok) {
      const copy = response.clone();
      caches.open(cacheName).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.match(request, {ignoreSearch: true}).then((cached) => cached || Response.error())));
});
