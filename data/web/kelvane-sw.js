// Keeps the page's own files, so that the page opens and works offline once it has been opened.
// Each request goes to the server first (a new version is seen at once) and to the kept copy
// when there is no answer. Nothing else is ever fetched.
'use strict';

var Cache = 'kelvane-@KELVANE_VERSION@';
var Files = [
    './', 'index.html', 'kelvane-page.js', 'kelvane-page.css', 'kelvane.js', 'kelvane.wasm', 'ipagp.ttf',
    'kelvane.png', 'kelvane-info.html', 'ipagp-copyright.txt'
];

self.addEventListener('install', function (event) {
    event.waitUntil(caches.open(Cache).then(function (cache) {
        return cache.addAll(Files);
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener('activate', function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.startsWith('kelvane-') && name != Cache;
        }).map(function (name) {
            return caches.delete(name);
        }));
    }).then(function () {
        return self.clients.claim();
    }));
});

self.addEventListener('fetch', function (event) {
    var request = event.request;
    if (request.method != 'GET' || new URL(request.url).origin != self.location.origin)
        return;
    event.respondWith(fetch(request).then(function (response) {
        if (response.ok) {
            var copy = response.clone();
            caches.open(Cache).then(function (cache) {
                cache.put(request, copy);
            });
        }
        return response;
    }).catch(function () {
        return caches.match(request, {ignoreSearch: true}).then(function (kept) {
            return kept || Response.error();
        });
    }));
});
