// Drives the page in Debian's Chromium through npm's playwright-core, which talks to the browser
// over a pipe: only there does Chromium take the DevTools commands that install a web app and
// open files with it (PWA.*). Installing writes desktop files and MIME defaults into $HOME, so the
// browser gets a HOME of its own, removed with it.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const npm = process.env.KELVANE_WEB_NPM_PREFIX;
if (!npm)
    throw new Error('KELVANE_WEB_NPM_PREFIX is not set (scripts/web-npm.sh prints it)');
const {chromium} = require(path.join(npm, 'node_modules', 'playwright-core'));
const fflate = require(path.join(npm, 'node_modules', 'fflate'));

const ROOT = path.resolve(__dirname, '..', '..');
const TEST_DATA = path.join(ROOT, 'tests', 'data');

const Types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
    '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.ttf': 'font/ttf',
    '.txt': 'text/plain; charset=utf-8'
};

// The page's folder on 127.0.0.1 as the plainest host serves it: no cache headers at all. Notes
// every request.
class StaticServer {
    constructor(folder) {
        this.requests = [];
        // A network that connects but never answers: requests are taken and left hanging.
        this.hanging = false;
        this.server = http.createServer((request, response) => {
            this.requests.push({method: request.method, path: request.url, time: Date.now()});
            if (this.hanging)
                return;
            let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
            if (name.endsWith('/'))
                name += 'index.html';
            const file = path.join(folder, path.normalize(name));
            if (request.method != 'GET' || !file.startsWith(folder + path.sep) || !fs.existsSync(file)) {
                response.writeHead(request.method == 'GET' ? 404 : 405);
                response.end();
                return;
            }
            response.writeHead(200, {'Content-Type': Types[path.extname(file)] || 'application/octet-stream'});
            response.end(fs.readFileSync(file));
        });
        this.sockets = new Set();
        this.server.on('connection', socket => {
            this.sockets.add(socket);
            socket.on('close', () => this.sockets.delete(socket));
        });
    }

    async start() {
        await new Promise(resolve => this.server.listen(0, '127.0.0.1', resolve));
        this.url = 'http://127.0.0.1:' + this.server.address().port + '/';
        return this;
    }

    async stop() {
        for (const socket of this.sockets)
            socket.destroy();
        await new Promise(resolve => this.server.close(resolve));
    }

    asked(pathName) {
        return this.requests.filter(request => request.path == pathName).length;
    }
}

// The saved bytes of each picture ([name, Buffer] pairs) from the same build's program under node,
// in one run (KELVANE_NODE_PROGRAM: build-web/kelvane.js).
function NodeRun(files) {
    const folder = TemporaryFolder('kelvane-node-');
    try {
        const paths = files.map(([name, data]) => {
            fs.writeFileSync(path.join(folder, name), data);
            return path.join(folder, name);
        });
        require('child_process').execFileSync(path.join(ROOT, 'scripts', 'web-node'),
            [process.env.KELVANE_NODE_PROGRAM].concat(paths),
            {env: Object.assign({}, process.env, {KELVANE_BACKEND: 'headless'}), stdio: 'ignore'});
        const saved = {};
        for (const [name] of files)
            saved[name] = fs.readFileSync(path.join(folder, SavedName(name.replace(/\.[^.]*$/, ''))));
        return saved;
    } finally {
        fs.rmSync(folder, {recursive: true, force: true});
    }
}

function TemporaryFolder(prefix) {
    return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A Chromium with a profile and HOME of its own, as a user's: nothing pre-allowed but downloads.
async function LaunchBrowser(test) {
    const home = TemporaryFolder('kelvane-app-home-');
    const context = await chromium.launchPersistentContext(path.join(home, 'profile'), {
        executablePath: '/usr/bin/chromium',
        headless: true,
        // As root Chromium runs only without its sandbox.
        args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
        env: Object.assign({}, process.env, {HOME: home}),
        acceptDownloads: true,
        viewport: {width: 1024, height: 768}
    });
    const errors = [];
    const watch = page => page.on('pageerror', error => errors.push(String(error)));
    context.pages().forEach(watch);
    context.on('page', watch);
    test.after(async () => {
        await context.close();
        fs.rmSync(home, {recursive: true, force: true});
    });
    return {context, home, errors, page: context.pages()[0] || await context.newPage()};
}

function Picture(relative) {
    return fs.readFileSync(path.join(TEST_DATA, relative));
}

// FNV-1a, 64 bits, as the recorded runs of the native program have it.
function Fingerprint(bytes) {
    let value = 0xcbf29ce484222325n;
    for (const byte of bytes)
        value = ((value ^ BigInt(byte)) * 0x100000001b3n) & 0xffffffffffffffffn;
    return value.toString(16).padStart(16, '0');
}

// The native Linux program's saved picture, each picture run as "picture.EXT".
function NativeFingerprint(relative) {
    const lines = fs.readFileSync(path.join(TEST_DATA, 'fingerprints', 'external-pictures.txt'), 'utf8').split('\n');
    for (const line of lines) {
        const fields = line.split(/\s+/);
        if (fields[0] == relative)
            return fields[2];
    }
    throw new Error('no recorded run of ' + relative);
}

function SavedName(stem) {
    return 'Tessaro(OS9) ～ ' + stem + '.jpg';
}

function ZipName(count) {
    return 'Tessaro(OS9) ～ ' + count + ' 個の画像.zip';
}

// The entries of a zip, by name, in its order.
function Unzipped(bytes) {
    return fflate.unzipSync(new Uint8Array(bytes));
}

// Drops files ([name, Buffer] pairs) on the page's icon, as the user does.
async function Drop(page, files) {
    await page.evaluate(payload => {
        const transfer = new DataTransfer();
        for (const [name, data] of payload)
            transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name));
        document.getElementById('icon').dispatchEvent(
            new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, files.map(([name, data]) => [name, data.toString('base64')]));
}

// The open box's caption, text and buttons, once it is there.
async function WaitForBox(page, timeout = 60000) {
    await page.waitForSelector('dialog.kv-box[open]', {timeout});
    return page.evaluate(() => {
        const dialog = document.querySelector('dialog.kv-box[open]');
        return {
            caption: document.getElementById(dialog.getAttribute('aria-labelledby')).textContent,
            text: document.getElementById(dialog.getAttribute('aria-describedby')).textContent,
            buttons: Array.from(dialog.querySelectorAll('.kv-box-buttons button')).map(b => b.textContent),
            extras: Array.from(dialog.querySelectorAll('.kv-box-extra button')).map(b => b.textContent)
        };
    });
}

async function PressOK(page) {
    await page.click('dialog.kv-box[open] .kv-box-buttons button');
    await page.waitForFunction(() => !document.querySelector('.kv-desktop'));
}

// Every download the page makes from now on: its name and bytes.
function Downloads(page) {
    const downloads = [];
    page.on('download', download => {
        downloads.push(download.path().then(file => ({name: download.suggestedFilename(), bytes: fs.readFileSync(file)})));
    });
    return {
        all: () => Promise.all(downloads),
        count: () => downloads.length,
        async first(timeout = 60000) {
            const end = Date.now() + timeout;
            while (!downloads.length) {
                if (Date.now() > end)
                    throw new Error('no download');
                await new Promise(resolve => setTimeout(resolve, 50));
            }
            return downloads[0];
        }
    };
}

module.exports = {
    StaticServer, LaunchBrowser, TemporaryFolder, NodeRun, Picture, Fingerprint, NativeFingerprint, SavedName, ZipName,
    Unzipped, Drop, WaitForBox, PressOK, Downloads
};
