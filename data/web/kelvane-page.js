// The page's part: what the icon on a desktop and the system do for the native program. A drop on
// the page (or the icon), the file chooser, a paste, the files the system opens with the
// installed app and the pictures of a share sheet each start a run with those files, as a drop on
// the program's icon does; a double click on the icon (or Enter on it) starts one without. Each
// run is a new instance of the program (kelvane.js) on a desktop of its own; the program's
// compiled code and its font are fetched once, when the page opens, with their progress shown.
// The frames of a run are handed to the user when its box opens: one frame as its download,
// several as one zip (a browser asks before a page's second download, and would keep the rest).
(function () {
    'use strict';

    var PicturesFolder = '/pictures';
    var ProgramFile = '/kelvane.js';
    var FontFile = '/ipagp.ttf';
    // The picture types the page takes, as the build's list has them (data/web/picture-types.json).
    var PictureTypes = @KELVANE_WEB_PICTURE_TYPES@;
    var PastedName = 'クリップボード';
    // The service worker's cache of this version (kelvane-sw.js names it so).
    var Version = '@KELVANE_VERSION@';
    var Scope = new URL('./', location.href).href;
    var StartFailed = 'Kelvane を起動できませんでした。ブラウザーがプログラムに必要なメモリーを用意できなかったか、' +
        'プログラムを読み込めなかった可能性があります。ほかのタブを閉じてから、ページを開き直してください。';

    var status = document.getElementById('status');
    var icon = document.getElementById('icon');
    var chooser = document.getElementById('chooser');
    var saved = document.getElementById('saved');
    var install = document.getElementById('install');
    var loading = document.getElementById('loading');
    var loadingBar = document.getElementById('loading-bar');
    var loadingText = document.getElementById('loading-text');
    var running = 0;

    function ShowStatus(text) {
        status.textContent = text;
    }

    // Opened from disk the browser lets the page fetch nothing: it must come from a web server.
    if (location.protocol == 'file:') {
        ShowStatus('このページはファイルから直接開くと動きません。ウェブサーバーから開いてください。' +
            '例: このフォルダーで「python3 -m http.server -b 127.0.0.1 8000」を実行し、' +
            'ブラウザーで http://127.0.0.1:8000/ を開きます。くわしくは「お読みください.txt」をご覧ください。');
        return;
    }

    // What is being fetched, and how much of it has arrived.
    var Loads = [];

    function Megabytes(bytes) {
        return (bytes / 1e6).toFixed(1);
    }

    function ShowProgress() {
        var done = Loads.every(function (load) { return load.done; });
        loading.hidden = done;
        if (done)
            return;
        var received = 0;
        var total = 0;
        Loads.forEach(function (load) {
            received += load.received;
            total += Math.max(load.total, load.received);
        });
        var fraction = total ? received / total : 0;
        loadingBar.value = fraction;
        loadingText.textContent = 'プログラムとフォントを読み込んでいます… ' + Megabytes(received) + ' / ' +
            Megabytes(total) + ' MB (' + Math.floor(fraction * 100) + ' %)' +
            (running ? '。読み込みが終わると、画像に枠を付けます。' : '');
    }

    // A file's response whose body is counted as it arrives.
    function Fetched(name, size) {
        var load = {received: 0, total: size, done: false};
        Loads.push(load);
        return fetch(name).then(function (response) {
            if (!response.ok)
                throw new Error(name + ': ' + response.status);
            var length = Number(response.headers.get('Content-Length'));
            if (length)
                load.total = length;
            if (!response.body || typeof ReadableStream == 'undefined') {
                load.done = true;
                return response;
            }
            var reader = response.body.getReader();
            var counted = new ReadableStream({
                pull: function (controller) {
                    return reader.read().then(function (part) {
                        if (part.done) {
                            load.done = true;
                            ShowProgress();
                            controller.close();
                            return;
                        }
                        load.received += part.value.length;
                        ShowProgress();
                        controller.enqueue(part.value);
                    });
                }
            });
            return new Response(counted, {headers: {'Content-Type': response.headers.get('Content-Type') || ''}});
        }).catch(function (error) {
            load.done = true;
            ShowProgress();
            throw error;
        });
    }

    // The program's and the font's bytes, as they arrived, for the service worker's cache.
    var kept = [];

    function Keep(name, response) {
        kept.push(response.clone().blob().then(function (blob) {
            return {name: name, blob: blob, type: response.headers.get('Content-Type') || ''};
        }));
        return response;
    }

    function CompileProgram() {
        // The sizes are only guesses until the server says them.
        var response = Fetched('kelvane.wasm', 4.4e6).then(function (answer) {
            return Keep('kelvane.wasm', answer);
        });
        if (WebAssembly.compileStreaming)
            return response.then(function (answer) {
                if (/^application\/wasm\b/.test(answer.headers.get('Content-Type')))
                    return WebAssembly.compileStreaming(Promise.resolve(answer));
                // A server that does not call it application/wasm: compiled from the bytes.
                return answer.arrayBuffer().then(WebAssembly.compile);
            });
        return response.then(function (answer) {
            return answer.arrayBuffer();
        }).then(WebAssembly.compile);
    }

    var program = CompileProgram();
    var font = Fetched('ipagp.ttf', 6.2e6).then(function (response) {
        return Keep('ipagp.ttf', response).arrayBuffer();
    }).then(function (bytes) {
        return new Uint8Array(bytes);
    });

    // The page's text in the shipped font (kelvane-page.css), once the font can come from a copy
    // here rather than from the network a second time.
    function UseFont() {
        document.documentElement.classList.add('kv-font');
    }
    ShowProgress();
    var ready = Promise.all([program, font]);
    ready.catch(function (error) {
        console.error(error);
        ShowStatus(StartFailed);
    });

    // The worker is registered once the page has its files: the two large ones go into the
    // worker's cache from here (a host without cache headers would have the worker fetch them
    // again), the others it takes from the browser's cache. The first visit fetches each file once.
    if ('serviceWorker' in navigator && window.isSecureContext && window.caches) {
        ready.then(function () {
            return Promise.all([caches.open('kelvane ' + Scope + ' ' + Version), Promise.all(kept)]);
        }).then(function (opened) {
            return Promise.all(opened[1].map(function (file) {
                return opened[0].put(new URL(file.name, Scope).href,
                                     new Response(file.blob, {headers: {'Content-Type': file.type}}));
            }));
        }).then(function () {
            return navigator.serviceWorker.register('kelvane-sw.js');
        }).then(function () {
            if (navigator.serviceWorker.controller)
                return;
            return new Promise(function (resolve) {
                navigator.serviceWorker.addEventListener('controllerchange', resolve);
            });
        }).catch(function () {
            // Without it the page still works, only not offline.
        }).then(UseFont);
    } else {
        font.then(UseFont, function () {});
    }

    // A saved file in the page's list.
    function AddSaved(name, blob) {
        var item = document.createElement('li');
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        link.textContent = name;
        item.appendChild(link);
        saved.appendChild(item);
        return {item: item, link: link};
    }

    function Download(name, blob) {
        var entry = AddSaved(name, blob);
        entry.link.click();
        return entry;
    }

    // Names met twice among a run's frames (two x.jpg from two folders) get a number in the zip.
    function UniqueNames(frames) {
        var used = new Set();
        return frames.map(function (frame) {
            var name = frame.name;
            for (var number = 2; used.has(name.toLowerCase()); ++number)
                name = frame.name.replace(/(\.[^.]*)?$/, ' (' + number + ')$1');
            used.add(name.toLowerCase());
            return name;
        });
    }

    function ZipName(count) {
        return 'Tessaro(OS9) ～ ' + count + ' 個の画像.zip';
    }

    // The frames, into a folder the user picks (where the browser offers it).
    function SaveIntoFolder(frames, told) {
        var names = UniqueNames(frames);
        return window.showDirectoryPicker({id: 'kelvane-frames', mode: 'readwrite'}).then(function (folder) {
            return frames.reduce(function (done, frame, index) {
                return done.then(function () {
                    return folder.getFileHandle(names[index], {create: true});
                }).then(function (handle) {
                    return handle.createWritable();
                }).then(function (writable) {
                    return writable.write(frame.bytes).then(function () {
                        return writable.close();
                    });
                });
            }, Promise.resolve()).then(function () {
                told('フォルダー「' + folder.name + '」にも ' + frames.length + ' 個の画像を保存しました。');
            });
        }).catch(function (error) {
            if (error && error.name == 'AbortError')
                return;
            console.error(error);
            told('フォルダーに保存できませんでした (' + (error && error.message || error) + ')。');
        });
    }

    // The frame on the clipboard, as the PNG that browsers take.
    function CopyFrame(frame) {
        var blob = new Blob([frame.bytes], {type: 'image/jpeg'});
        var png = createImageBitmap(blob).then(function (bitmap) {
            var canvas = document.createElement('canvas');
            canvas.width = bitmap.width;
            canvas.height = bitmap.height;
            canvas.getContext('2d').drawImage(bitmap, 0, 0);
            return new Promise(function (resolve, reject) {
                canvas.toBlob(function (result) {
                    if (result)
                        resolve(result);
                    else
                        reject(new Error('toBlob'));
                }, 'image/png');
            });
        });
        // The item takes the promise, so that the write starts within the click.
        return navigator.clipboard.write([new ClipboardItem({'image/png': png})]);
    }

    function ExtraButton(caption, press) {
        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'kv-page-button';
        button.textContent = caption;
        button.addEventListener('click', press);
        return button;
    }

    // The frames of a run so far, handed to the user; what the box adds about it.
    function Deliver(run) {
        var frames = run.frames.splice(0);
        if (!frames.length)
            return null;
        if (frames.length == 1) {
            Download(frames[0].name, new Blob([frames[0].bytes], {type: 'image/jpeg'}));
            return {text: null, frames: frames};
        }
        var names = UniqueNames(frames);
        var contents = {};
        frames.forEach(function (frame, index) {
            // JPEG does not shrink: kept as they are (stored), each with its own bytes.
            contents[names[index]] = [frame.bytes, {level: 0}];
        });
        var zip = fflate.zipSync(contents, {mtime: new Date()});
        Download(ZipName(frames.length), new Blob([zip], {type: 'application/zip'}));
        return {text: frames.length + ' 個の画像を 1 つの ZIP ファイル「' + ZipName(frames.length) +
            '」にまとめてダウンロードしました。', frames: frames};
    }

    // Before a box opens: the frames are handed over, the box names the files as the user gave
    // them (not the page's internal folders), and says how the frames were handed over.
    function BoxOf(run, request) {
        run.paths.forEach(function (name, path) {
            request.text = request.text.split(path).join(name);
            request.caption = request.caption.split(path).join(name);
        });
        var delivered = Deliver(run);
        if (!delivered)
            return null;
        if (delivered.text)
            request.text += '\n\n' + delivered.text;
        var extra = document.createElement('div');
        var note = document.createElement('p');
        note.className = 'kv-box-note';
        note.setAttribute('aria-live', 'polite');
        var told = function (text) {
            note.textContent = text;
        };
        if (delivered.frames.length == 1 && navigator.clipboard && navigator.clipboard.write &&
            typeof ClipboardItem != 'undefined') {
            extra.appendChild(ExtraButton('クリップボードにコピー', function () {
                CopyFrame(delivered.frames[0]).then(function () {
                    told('枠を付けた画像をクリップボードにコピーしました。');
                }, function (error) {
                    console.warn(error);
                    told('クリップボードにコピーできませんでした。');
                });
            }));
        }
        if (delivered.frames.length > 1 && window.showDirectoryPicker) {
            extra.appendChild(ExtraButton('フォルダーに保存…', function () {
                SaveIntoFolder(delivered.frames, told);
            }));
        }
        if (!extra.firstChild)
            return null;
        extra.appendChild(note);
        return extra;
    }

    // The dropped or chosen files in the program's file system, each in a folder of its own
    // (/pictures/1/x.jpg, /pictures/2/x.jpg, /pictures/3/2), so that no two names meet; a folder
    // as an empty folder, which the program then names as one.
    function PlacePictures(module, run, entries, contents) {
        module.FS.mkdir(PicturesFolder);
        return entries.map(function (entry, index) {
            var folder = PicturesFolder + '/' + (index + 1);
            module.FS.mkdir(folder);
            var path = folder + '/' + entry.name;
            if (entry.folder)
                module.FS.mkdir(path);
            else
                module.FS.writeFile(path, contents[index], {canOwn: true});
            run.paths.set(path, entry.name);
            return path;
        });
    }

    function ReadEntry(entry) {
        if (entry.folder)
            return Promise.resolve(null);
        return entry.file.arrayBuffer().then(function (bytes) {
            return new Uint8Array(bytes);
        });
    }

    function NextTask() {
        return new Promise(function (resolve) {
            setTimeout(resolve, 0);
        });
    }

    function Main(module, args) {
        var argv = module._malloc(4 * (args.length + 1));
        args.forEach(function (arg, index) {
            module.setValue(argv + 4 * index, module.allocateUTF8(arg), 'i32');
        });
        module.setValue(argv + 4 * args.length, 0, 'i32');
        return Promise.resolve().then(function () {
            return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], {async: true});
        }).catch(function (error) {
            if (error && error.name == 'ExitStatus')
                return error.status;
            throw error;
        });
    }

    // A new instance of the program, or a rejection when the browser refuses it (its memory, say).
    function StartInstance(compiled, run) {
        return new Promise(function (resolve, reject) {
            KelvaneProgram({
                noInitialRun: true,
                thisProgram: ProgramFile,
                kelvaneSaved: function (name, bytes) {
                    run.frames.push({name: name, bytes: bytes});
                },
                kelvaneBox: function (request) {
                    return BoxOf(run, request);
                },
                onAbort: function (what) {
                    reject(new Error(String(what)));
                },
                instantiateWasm: function (imports, receive) {
                    WebAssembly.instantiate(compiled, imports).then(function (instance) {
                        receive(instance);
                    }, reject);
                    return {};
                }
            }).then(resolve, reject);
        });
    }

    // One run of the program with these files (none: the run that says how to use it).
    function Run(entries) {
        running += 1;
        ShowStatus('処理中…');
        ShowProgress();
        var module = null;
        var started = false;
        var run = {frames: [], paths: new Map()};
        return Promise.all([ready, Promise.all(entries.map(ReadEntry))]).then(function (loaded) {
            return StartInstance(loaded[0][0], run).then(function (instance) {
                started = true;
                module = instance;
                // The file systems take the bytes as they are, not a copy: each picture's are its
                // run's own, and the font's, shared by every run, are only ever read.
                module.FS.writeFile(FontFile, loaded[0][1], {canOwn: true});
                var paths = PlacePictures(module, run, entries, loaded[1]);
                // The instance's start and the program's are each a good part of a task: the
                // page gets its thread in between.
                return NextTask().then(function () {
                    return Main(module, [ProgramFile].concat(paths));
                });
            });
        }).then(function () {
            // Frames that no box has handed over (a run closed before its box).
            Deliver(run);
            ShowStatus('');
        }, function (error) {
            console.error(error);
            Deliver(run);
            ShowStatus(started ? 'Kelvane の実行中にエラーが起きました (' + (error && error.message || error) + ')。'
                : StartFailed);
        }).finally(function () {
            if (module && module.kelvaneDesktop)
                module.kelvaneDesktop.close();
            running -= 1;
            if (running == 0 && status.textContent == '処理中…')
                ShowStatus('');
            ShowProgress();
        });
    }

    function FileEntry(file) {
        return {name: file.name, file: file};
    }

    // The files of a drop, taken while the drop event lasts (its list is gone afterwards).
    function EntriesOfDrop(transfer) {
        var entries = [];
        var items = transfer.items ? Array.prototype.slice.call(transfer.items) : [];
        items.forEach(function (item) {
            if (item.kind != 'file')
                return;
            var entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
            var file = item.getAsFile();
            if (entry && entry.isDirectory)
                entries.push({name: entry.name, folder: true});
            else if (file)
                entries.push(FileEntry(file));
        });
        if (!items.length)
            return Array.prototype.map.call(transfer.files || [], FileEntry);
        return entries;
    }

    function CarriesFiles(event) {
        return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
    }

    document.addEventListener('dragover', function (event) {
        if (!CarriesFiles(event))
            return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
        icon.classList.add('drop-target');
    });
    document.addEventListener('dragleave', function (event) {
        if (!event.relatedTarget)
            icon.classList.remove('drop-target');
    });
    document.addEventListener('drop', function (event) {
        icon.classList.remove('drop-target');
        if (!CarriesFiles(event))
            return;
        event.preventDefault();
        var entries = EntriesOfDrop(event.dataTransfer);
        if (entries.length)
            Run(entries);
    });

    chooser.addEventListener('change', function () {
        var entries = Array.prototype.map.call(chooser.files, FileEntry);
        chooser.value = '';
        if (entries.length)
            Run(entries);
    });

    icon.addEventListener('dblclick', function () {
        Run([]);
    });
    icon.addEventListener('keydown', function (event) {
        if (event.key != 'Enter' && event.key != ' ')
            return;
        event.preventDefault();
        Run([]);
    });

    // A pasted picture is framed as a dropped file named クリップボード with its type's extension
    // (browsers hand over pictures as PNG).
    function PastedEntry(file) {
        var extensions = PictureTypes[file.type];
        var extension = extensions ? extensions[0] : '.' + (file.type.split('/')[1] || 'png').replace(/\W.*$/, '');
        return {name: PastedName + extension, file: file};
    }

    document.addEventListener('paste', function (event) {
        var items = event.clipboardData ? Array.prototype.slice.call(event.clipboardData.items) : [];
        var entries = [];
        items.forEach(function (item) {
            if (item.kind == 'file' && /^image\//.test(item.type)) {
                var file = item.getAsFile();
                if (file)
                    entries.push(PastedEntry(file));
            }
        });
        if (!entries.length)
            return;
        event.preventDefault();
        Run(entries);
    });

    // The files the system opens with the installed app ("Open with", a drop on its icon): one run.
    if ('launchQueue' in window) {
        window.launchQueue.setConsumer(function (parameters) {
            var handles = parameters.files || [];
            if (!handles.length)
                return;
            Promise.all(handles.map(function (handle) {
                if (handle.kind == 'directory')
                    return {name: handle.name, folder: true};
                return handle.getFile().then(FileEntry);
            })).then(Run, function (error) {
                console.error(error);
                ShowStatus('開いたファイルを読み込めませんでした (' + (error && error.message || error) + ')。');
            });
        });
    }

    // The pictures of a share sheet, kept by the service worker (kelvane-sw.js) until now.
    function TakeShared(id) {
        var scope = Scope;
        var prefix = new URL('share-target', scope).href + '/' + id + '/';
        history.replaceState(null, '', location.pathname);
        return caches.open('kelvane-shared ' + scope).then(function (cache) {
            return cache.keys().then(function (requests) {
                var mine = requests.filter(function (request) {
                    return request.url.startsWith(prefix);
                }).sort(function (a, b) {
                    return Number(a.url.slice(prefix.length)) - Number(b.url.slice(prefix.length));
                });
                return Promise.all(mine.map(function (request) {
                    return cache.match(request).then(function (response) {
                        var name = decodeURIComponent(response.headers.get('X-Kelvane-Name') || 'picture');
                        return response.blob().then(function (blob) {
                            cache.delete(request);
                            return FileEntry(new File([blob], name, {type: blob.type}));
                        });
                    });
                }));
            });
        }).then(function (entries) {
            if (entries.length)
                Run(entries);
        });
    }

    var shared = new URLSearchParams(location.search).get('shared');
    if (shared && window.caches)
        TakeShared(shared).catch(function (error) {
            console.error(error);
            ShowStatus('共有された画像を読み込めませんでした。');
        });

    // Installation as an app, offered where the browser allows it, and not once installed.
    var installPrompt = null;
    window.addEventListener('beforeinstallprompt', function (event) {
        event.preventDefault();
        installPrompt = event;
        install.hidden = false;
    });
    window.addEventListener('appinstalled', function () {
        installPrompt = null;
        install.hidden = true;
    });
    install.addEventListener('click', function () {
        if (!installPrompt)
            return;
        installPrompt.prompt();
        installPrompt.userChoice.then(function () {
            installPrompt = null;
            install.hidden = true;
        });
    });
})();
