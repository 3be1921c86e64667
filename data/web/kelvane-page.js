// The page's part: what the icon on a desktop and the system do for the native program. A drop on
// the page (or the icon), or the file chooser, starts a run with those files, as a drop on the
// program's icon does; a double click on the icon (or Enter on it) starts one without. Each run is
// a new instance of the program (kelvane.js) on a desktop of its own; the program's compiled code
// and its font are fetched once, when the page opens.
(function () {
    'use strict';

    var PicturesFolder = '/pictures';
    var ProgramFile = '/kelvane.js';
    var FontFile = '/ipagp.ttf';

    var status = document.getElementById('status');
    var icon = document.getElementById('icon');
    var chooser = document.getElementById('chooser');
    var saved = document.getElementById('saved');
    var running = 0;

    function Fetched(name) {
        return fetch(name).then(function (response) {
            if (!response.ok)
                throw new Error(name + ': ' + response.status);
            return response;
        });
    }

    function CompileProgram() {
        var response = Fetched('kelvane.wasm');
        if (WebAssembly.compileStreaming)
            return WebAssembly.compileStreaming(response).catch(function () {
                // A server that does not call it application/wasm: compiled from the bytes.
                return Fetched('kelvane.wasm').then(function (again) {
                    return again.arrayBuffer();
                }).then(WebAssembly.compile);
            });
        return response.then(function (answer) {
            return answer.arrayBuffer();
        }).then(WebAssembly.compile);
    }

    var program = CompileProgram();
    var font = Fetched('ipagp.ttf').then(function (response) {
        return response.arrayBuffer();
    }).then(function (bytes) {
        return new Uint8Array(bytes);
    });
    // Nobody waits for these before a drop; a failure is said once, and again on each run.
    Promise.all([program, font]).catch(function () {
        ShowStatus('プログラムを読み込めませんでした。ページを開き直してください。');
    });

    if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol))
        navigator.serviceWorker.register('kelvane-sw.js').catch(function () {
            // Without it the page still works, only not offline.
        });

    function ShowStatus(text) {
        status.textContent = text;
    }

    function AddSaved(name, url) {
        var item = document.createElement('li');
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = name;
        item.appendChild(link);
        saved.appendChild(item);
    }

    // The dropped or chosen files in the program's file system, each under its own name; a
    // folder as an empty folder, which the program then names as one. Names met twice in one
    // run go to folders of their own.
    function PlacePictures(module, entries, contents) {
        module.FS.mkdir(PicturesFolder);
        var used = new Set();
        return entries.map(function (entry, index) {
            var folder = PicturesFolder;
            if (used.has(entry.name)) {
                folder = PicturesFolder + '/' + (index + 1);
                module.FS.mkdir(folder);
            }
            used.add(entry.name);
            var path = folder + '/' + entry.name;
            if (entry.folder)
                module.FS.mkdir(path);
            else
                module.FS.writeFile(path, contents[index], {canOwn: true});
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

    // One run of the program with these files (none: the run that says how to use it).
    function Run(entries) {
        running += 1;
        ShowStatus('処理中…');
        var module = null;
        return Promise.all([program, font, Promise.all(entries.map(ReadEntry))]).then(function (loaded) {
            return KelvaneProgram({
                noInitialRun: true,
                thisProgram: ProgramFile,
                kelvaneSaved: AddSaved,
                instantiateWasm: function (imports, receive) {
                    WebAssembly.instantiate(loaded[0], imports).then(function (instance) {
                        receive(instance);
                    });
                    return {};
                }
            }).then(function (instance) {
                module = instance;
                // The file systems take the bytes as they are, not a copy: each picture's are its
                // run's own, and the font's, shared by every run, are only ever read.
                module.FS.writeFile(FontFile, loaded[1], {canOwn: true});
                var paths = PlacePictures(module, entries, loaded[2]);
                return Main(module, [ProgramFile].concat(paths));
            });
        }).then(function () {
            ShowStatus('');
        }, function (error) {
            console.error(error);
            ShowStatus('Kelvane を実行できませんでした (' + (error && error.message || error) + ')');
        }).finally(function () {
            if (module && module.kelvaneDesktop)
                module.kelvaneDesktop.close();
            running -= 1;
            if (running == 0 && status.textContent == '処理中…')
                ShowStatus('');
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
})();
