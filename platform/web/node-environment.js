// Linked in front of every program built for WebAssembly (--pre-js): under node the program sees
// the process's environment through getenv, as a native program does, instead of emscripten's
// made-up one (USER=web_user, HOME=/home/web_user, LANG=C.UTF-8, ...).
if (typeof process === 'object' && typeof process.env === 'object') {
    Module['preRun'] = Module['preRun'] || [];
    Module['preRun'].push(function () {
        ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) {
            ENV[name] = undefined; // removes emscripten's default
        });
        Object.assign(ENV, process.env);
    });
}
