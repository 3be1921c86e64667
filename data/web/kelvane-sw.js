// Keeps the page's own files, so that the page opens and works offline once it has been opened,
// and receives the pictures of the system's share sheet.
// The files of a version never change, so they are answered from the kept copy first: a new
// version comes with a new worker, which the browser finds by itself. What is not kept goes to
// the network, which gets at most NetworkTimeout before the answer is an error: a network that
// connects but never answers must not hold the page. Nothing else is ever fetched.
'use strict';

var Version = '@KELVANE_VERSION@';
var Files = [
    './', 'index.html', 'kelvane-page.js', 'kelvane-page.css', 'kelvane.js', 'kelvane.wasm', 'ipagp.ttf',
    'kelvane.png', 'kelvane-192.png', 'kelvane-512.png', 'kelvane-maskable.png', 'kelvane.webmanifest',
    'kelvane-info.html', 'ipagp-copyright.txt', 'fflate.js', 'fflate-license.txt', 'heif-licences.txt'
];
var NetworkTimeout = 3000;

// Caches are named after the worker's scope: two copies of the page on one origin (/a/ and /b/)
// keep their files apart, and a new version deletes only its own scope's older copies. A space
// cannot stand unescaped in an address, so one scope's names never begin another's.
var Scope = self.registration.scope;
var CachePrefix = 'kelvane ' + Scope + ' ';
var Cache = CachePrefix + Version;
// Shared pictures wait here until the page has taken them (kelvane-page.js reads them).
var SharedCache = 'kelvane-shared ' + Scope;
var ShareAction = new URL('share-target', Scope).href;

self.addEventListener('install', function (event) {
    // The page registers this worker once it has loaded its files, and has put the program and
    // the font into this cache already; the others the browser's cache has. The first visit
    // fetches each file once.
    event.waitUntil(caches.open(Cache).then(function (cache) {
        return Promise.all(Files.map(function (file) {
            return cache.match(file).then(function (kept) {
                return kept || cache.add(new Request(file, {cache: 'force-cache'}));
            });
        }));
    }).then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener('activate', function (event) {
    event.waitUntil(caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.startsWith(CachePrefix) && name != Cache;
        }).map(function (name) {
            return caches.delete(name);
        }));
    }).then(function () {
        return self.clients.claim();
    }));
});

function WithTimeout(promise, milliseconds) {
    return new Promise(function (resolve, reject) {
        var timer = setTimeout(function () {
            reject(new Error('no answer within ' + milliseconds + ' ms'));
        }, milliseconds);
        promise.then(function (value) {
            clearTimeout(timer);
            resolve(value);
        }, function (error) {
            clearTimeout(timer);
            reject(error);
        });
    });
}

function Answer(request) {
    return caches.open(Cache).then(function (cache) {
        return cache.match(request, {ignoreSearch: true}).then(function (kept) {
            if (kept)
                return kept;
            return WithTimeout(fetch(request), NetworkTimeout).catch(function () {
                return Response.error();
            });
        });
    });
}

// A share sheet's POST: the pictures are kept for the page, which is opened to run them.
function Shared(request) {
    var id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
    return request.formData().then(function (form) {
        var files = form.getAll('pictures').filter(function (value) {
            return typeof value != 'string';
        });
        return caches.open(SharedCache).then(function (cache) {
            return Promise.all(files.map(function (file, index) {
                var headers = {'Content-Type': file.type || 'application/octet-stream',
                               'X-Kelvane-Name': encodeURIComponent(file.name)};
                return cache.put(new URL(ShareAction + '/' + id + '/' + index).href,
                                 new Response(file, {headers: headers}));
            }));
        });
    }).then(function () {
        return Response.redirect(Scope + '?shared=' + id, 303);
    }, function () {
        return Response.redirect(Scope, 303);
    });
}

self.addEventListener('fetch', function (event) {
    var request = event.request;
    if (new URL(request.url).origin != self.location.origin)
        return;
    if (request.method == 'POST' && request.url.split('?')[0] == ShareAction) {
        event.respondWith(Shared(request));
        return;
    }
    if (request.method == 'GET')
        event.respondWith(Answer(request));
});
