#!/usr/bin/env node
// The page as an installed app in Chromium (over a pipe, through playwright-core; appdriver.js):
// installed, it opens pictures from the system and takes a share sheet's, also offline; a cold
// visit on a slow network; paste and copy. Downloads are held to the native Linux program's
// recorded runs, or for names of their own to the same build's program under node.
// Usage: KELVANE_WEB_NPM_PREFIX=... KELVANE_PAGE=build-web/page KELVANE_NODE_PROGRAM=build-web/kelvane.js \
//        node --test tests/web/app_test.js
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const test = require('node:test');
const app = require('./appdriver.js');

const PAGE = path.resolve(process.env.KELVANE_PAGE || '');
const JPEG = 'external/corpus/jpeg/libjpeg-turbo/testorig.jpg'; // 227 x 149
const BMP = 'external/bmpsuite/g/rgb24.bmp'; // 127 x 64

// Two pictures, each "picture.EXT" as the recorded runs have them, in folders of their own.
function TwoPictures() {
    const folder = app.TemporaryFolder('kelvane-pictures-');
    const files = [[JPEG, 'a/picture.jpg'], [BMP, 'b/picture.bmp']].map(([source, name]) => {
        const file = path.join(folder, name);
        fs.mkdirSync(path.dirname(file), {recursive: true});
        fs.writeFileSync(file, app.Picture(source));
        return file;
    });
    return {folder, files};
}

// The one download of a run of the two pictures: a zip of both frames, as the native program saves them.
async function AssertTwoFramesZipped(downloads) {
    const zip = await downloads.first();
    assert.equal(zip.name, app.ZipName(2));
    const frames = app.Unzipped(zip.bytes);
    assert.deepEqual(Object.keys(frames), [app.SavedName('picture'), 'Tessaro(OS9) ～ picture (2).jpg']);
    assert.equal(app.Fingerprint(frames[app.SavedName('picture')]), app.NativeFingerprint(JPEG));
    assert.equal(app.Fingerprint(frames['Tessaro(OS9) ～ picture (2).jpg']), app.NativeFingerprint(BMP));
}

async function NextPage(context, open) {
    const opened = context.waitForEvent('page');
    await open();
    const page = await opened;
    return {page, downloads: app.Downloads(page)};
}

test('installed, the app frames the pictures the system opens with it and a share sheet sends it, also offline',
    async t => {
        const server = await new app.StaticServer(PAGE).start();
        t.after(() => server.stop());
        const pictures = TwoPictures();
        t.after(() => fs.rmSync(pictures.folder, {recursive: true, force: true}));
        const browser = await app.LaunchBrowser(t);
        const page = browser.page;
        await page.goto(server.url);
        await page.waitForFunction(() => navigator.serviceWorker.controller, null, {timeout: 60000});
        const cdp = await browser.context.newCDPSession(page);
        assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        // No explicit id: the app's id is its start_url, which moves with the page's folder.
        const manifestId = server.url;
        await cdp.send('PWA.install', {manifestId});
        const state = await cdp.send('PWA.getOsAppState', {manifestId});
        const accepted = state.fileHandlers.flatMap(handler => handler.accepts.map(accept => accept.mediaType));
        // The page's list of picture types (data/web/picture-types.json), every one of them.
        const types = Object.keys(JSON.parse(fs.readFileSync(
            path.join(__dirname, '..', '..', 'data', 'web', 'picture-types.json'), 'utf8')));
        assert.deepEqual(accepted.sort(), types.sort());
        assert.ok(fs.readdirSync(path.join(browser.home, '.local', 'share', 'applications')).length > 0,
            'desktop files in the HOME of the test');

        await t.test('"Open with" two pictures: one run, one box, one zip of both frames', async () => {
            const launched = await NextPage(browser.context,
                () => cdp.send('PWA.launchFilesInApp', {manifestId, files: pictures.files}));
            const box = await app.WaitForBox(launched.page);
            assert.match(box.text, /^2 個の画像をTessaro形式で保存しました。/);
            assert.match(box.text, /2 個の画像を 1 つの ZIP ファイル「Tessaro\(OS9\) ～ 2 個の画像\.zip」にまとめてダウンロードしました。$/);
            await AssertTwoFramesZipped(launched.downloads);
            await app.PressOK(launched.page);
            // A second download would have made the browser ask the user first.
            assert.equal(launched.downloads.count(), 1);
            await launched.page.close();
        });

        await t.test('a share sheet posts two pictures: framed as one run', async () => {
            const shared = pictures.files.map(file => [path.basename(file), fs.readFileSync(file).toString('base64'),
                file.endsWith('.bmp') ? 'image/bmp' : 'image/jpeg']);
            const downloads = app.Downloads(page);
            await page.evaluate(files => {
                const form = document.createElement('form');
                form.method = 'post';
                form.enctype = 'multipart/form-data';
                form.action = 'share-target';
                const input = document.createElement('input');
                input.type = 'file';
                input.name = 'pictures';
                input.multiple = true;
                const transfer = new DataTransfer();
                for (const [name, data, type] of files)
                    transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], name, {type}));
                input.files = transfer.files;
                form.appendChild(input);
                document.body.appendChild(form);
                form.submit();
            }, shared);
            const box = await app.WaitForBox(page);
            assert.match(box.text, /^2 個の画像をTessaro形式で保存しました。/);
            await AssertTwoFramesZipped(downloads);
            await app.PressOK(page);
            assert.equal(new URL(page.url()).search, '', 'the shared pictures are taken once');
            assert.equal(server.requests.filter(request => request.method == 'POST').length, 0,
                'the worker takes the share');
        });

        await t.test('offline, the installed app still opens and frames a picture', async () => {
            await server.stop();
            const launched = await NextPage(browser.context,
                () => cdp.send('PWA.launchFilesInApp', {manifestId, files: pictures.files.slice(0, 1)}));
            await app.WaitForBox(launched.page);
            const frame = await launched.downloads.first();
            assert.equal(frame.name, app.SavedName('picture'));
            assert.equal(app.Fingerprint(frame.bytes), app.NativeFingerprint(JPEG));
            await app.PressOK(launched.page);
        });

        await cdp.send('PWA.uninstall', {manifestId});
        assert.deepEqual(browser.errors, []);
    });

test('a cold visit on a slow network shows its progress and frames a picture dropped while it loads', async t => {
    const server = await new app.StaticServer(PAGE).start();
    t.after(() => server.stop());
    const browser = await app.LaunchBrowser(t);
    const page = browser.page;
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send('Network.enable');
    // About 8 Mbit/s: the program and the font take some seconds.
    await cdp.send('Network.emulateNetworkConditions',
        {offline: false, latency: 40, downloadThroughput: 1000000, uploadThroughput: 1000000});
    const downloads = app.Downloads(page);
    await page.goto(server.url, {waitUntil: 'domcontentloaded'});
    await page.waitForFunction(() => /\( ?[1-9]\d? %\)/.test(document.getElementById('loading-text').textContent));
    const progress = await page.textContent('#loading-text');
    // The program (4.4 MB with the HEIF decoders) and the font (6.2 MB).
    assert.match(progress, /^プログラムとフォントを読み込んでいます… \d+\.\d \/ 10\.\d MB \(\d+ %\)$/);
    await app.Drop(page, [['picture.jpg', app.Picture(JPEG)]]);
    assert.equal(await page.textContent('#status'), '処理中…');
    assert.match(await page.textContent('#loading-text'), /読み込みが終わると、画像に枠を付けます。$/);
    await app.WaitForBox(page, 120000);
    assert.equal(await page.isHidden('#loading'), true);
    const frame = await downloads.first();
    assert.equal(app.Fingerprint(frame.bytes), app.NativeFingerprint(JPEG));
    await app.PressOK(page);

    // The worker keeps the files from the browser's cache: even from a host without cache headers
    // the first visit fetched the program and the font once.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    assert.equal(server.asked('/kelvane.wasm'), 1, JSON.stringify(server.requests));
    assert.equal(server.asked('/ipagp.ttf'), 1);
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('kv-font') &&
        document.fonts.check('15px "Kelvane Gothic"')), 'the page\'s text in the shipped font');

    // A network that connects and never answers: the page comes from the worker's copy at once,
    // and what it does not keep fails after its time instead of hanging.
    await cdp.send('Network.emulateNetworkConditions',
        {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    server.hanging = true;
    await page.reload({timeout: 20000});
    await page.waitForFunction(() => typeof KelvaneProgram == 'function', null, {timeout: 20000});
    const answer = await page.evaluate(() => fetch('not-kept.txt').then(response => 'answered ' + response.status,
        error => 'failed: ' + error.name));
    assert.equal(answer, 'failed: TypeError');
    assert.deepEqual(browser.errors, []);
});

test('a pasted picture is framed as クリップボード and the frame is copied to the clipboard', async t => {
    const server = await new app.StaticServer(PAGE).start();
    t.after(() => server.stop());
    const browser = await app.LaunchBrowser(t);
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: server.url.slice(0, -1)});
    const page = browser.page;
    await page.goto(server.url);
    await page.waitForFunction(() => !document.querySelector('#loading:not([hidden])'));
    const Paste = (data, type) => page.evaluate(([data, type]) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(data), c => c.charCodeAt(0))], 'image', {type}));
        document.body.dispatchEvent(new ClipboardEvent('paste', {clipboardData: transfer, bubbles: true, cancelable: true}));
    }, [data.toString('base64'), type]);

    // Browsers hand over pasted pictures as PNG: named so, whatever the program makes of it.
    const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489', 'hex');
    await Paste(png, 'image/png');
    const pngBox = await app.WaitForBox(page);
    assert.match(pngBox.text, /クリップボード\.png/);
    await app.PressOK(page);

    const downloads = app.Downloads(page);
    await Paste(app.Picture(JPEG), 'image/jpeg');
    const box = await app.WaitForBox(page);
    assert.ok(box.extras.includes('クリップボードにコピー'), JSON.stringify(box));
    const frame = await downloads.first();
    assert.equal(frame.name, app.SavedName('クリップボード'));
    assert.deepEqual(frame.bytes, app.NodeRun([['クリップボード.jpg', app.Picture(JPEG)]])['クリップボード.jpg']);

    await page.bringToFront();
    await page.click('dialog.kv-box[open] .kv-box-extra button');
    await page.waitForFunction(() => /コピーしました/.test(document.querySelector('dialog.kv-box[open] .kv-box-note').textContent));
    // What the clipboard holds is the frame's pixels, as the browser decodes the download.
    const same = await page.evaluate(async saved => {
        const Pixels = async blob => {
            const bitmap = await createImageBitmap(blob);
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const context = canvas.getContext('2d');
            context.drawImage(bitmap, 0, 0);
            return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        };
        const items = await navigator.clipboard.read();
        const copied = await Pixels(await items[0].getType('image/png'));
        const expected = await Pixels(new Blob([Uint8Array.from(atob(saved), c => c.charCodeAt(0))], {type: 'image/jpeg'}));
        return copied.length == expected.length && copied.every((value, index) => value == expected[index]);
    }, frame.bytes.toString('base64'));
    assert.ok(same, 'the clipboard holds the frame');
    await app.PressOK(page);
    assert.deepEqual(browser.errors, []);
});
