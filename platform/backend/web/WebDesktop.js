// The page's desktop, the JavaScript half of backend/web/ (linked in front of the page's program):
// the viewport is the screen; each form window is an element above everything else on the page,
// a small tool-window caption over a canvas that shows the client pixels 1:1; each box is a modal
// dialog of the page with real text; a saved file is offered as a download. One desktop per run:
// closing it removes what is left of the run. The page may pass, in the module's settings,
// `kelvaneSaved(name, bytes)`, which then takes every saved file instead of a download of its own,
// and `kelvaneBox(request)`, shown each box before it opens: it may change the request's caption
// and text, and return an element to show below the text (the page's own buttons).
(function () {
    'use strict';

    if (typeof document == 'undefined')
        return;

    // The outer frame around the client area, as the styles below draw it: a 3-pixel border and
    // an 18-pixel caption. The program parks and centres windows by these numbers.
    var Border = 3;
    var CaptionHeight = 18;
    // A viewport narrower than the largest window (606 pixels outside) with some room beside it
    // (a phone) shows the whole desktop scaled down until that window fits; the program then sees
    // a screen that much larger than the viewport, and the saved picture keeps its real pixels.
    // Elsewhere the windows are 1:1, however low the viewport (a laptop's browser is often lower
    // than the largest window, and scaling there would blur every picture). The scale cannot
    // follow the windows there are: the program parks a window before the window exists.
    var LeastScreenWidth = 622;
    // Results of the events the backend takes: BackendEvent::Kind.
    var CloseRequested = 0;
    var BoxAnswered = 1;

    var Styles = [
        '.kv-desktop { position: fixed; left: 0; top: 0; overflow: hidden; pointer-events: none;',
        '  transform-origin: 0 0; z-index: 2147483000; contain: strict; }',
        '.kv-window { position: absolute; box-sizing: content-box; pointer-events: auto;',
        '  border: ' + Border + 'px solid; border-color: #dfdfdf #404040 #404040 #dfdfdf;',
        '  background: #c0c0c0; font: bold 11px/1 sans-serif; }',
        '.kv-window[hidden] { display: none; }',
        '.kv-caption, .kv-box-caption { display: flex; align-items: center; height: ' + CaptionHeight + 'px;',
        '  box-sizing: border-box; padding: 0 2px 0 3px; color: #fff; white-space: nowrap; overflow: hidden;',
        '  background: linear-gradient(to right, #000080, #1084d0); user-select: none; }',
        '.kv-caption span, .kv-box-caption span { flex: 1; overflow: hidden; text-overflow: ellipsis; }',
        '.kv-close { width: 16px; height: 14px; padding: 0; margin: 0; border: 1px solid;',
        '  border-color: #fff #404040 #404040 #fff; background: #c0c0c0; color: #000;',
        '  font: bold 10px/1 sans-serif; cursor: default; }',
        '.kv-client { display: block; image-rendering: pixelated; image-rendering: crisp-edges; }',
        'dialog.kv-box { padding: 0; border: 2px solid; border-color: #dfdfdf #404040 #404040 #dfdfdf;',
        '  background: #c0c0c0; color: #000; min-width: 200px;',
        // As wide as its longest line, up to three quarters of the page (all of a phone's).
        '  max-width: max(75vw, min(560px, calc(100vw - 24px)));',
        '  font: 13px/1.5 "IPAPGothic", "MS PGothic", sans-serif; }',
        'dialog.kv-box::backdrop { background: transparent; }',
        '.kv-box-body { display: flex; gap: 12px; align-items: flex-start; padding: 14px 14px 8px; }',
        // A line too long all the same breaks between Japanese phrases where the browser knows
        // them, else only at spaces and punctuation, never inside a word; a long name anywhere.
        '.kv-box-text { margin: 0; white-space: pre-wrap; word-break: keep-all; word-break: auto-phrase;',
        '  overflow-wrap: anywhere; }',
        '.kv-box-buttons { display: flex; justify-content: center; gap: 8px; padding: 6px 14px 12px; }',
        '.kv-box-buttons button { min-width: 76px; min-height: 26px; font: inherit; background: #c0c0c0;',
        '  border: 2px solid; border-color: #fff #404040 #404040 #fff; }',
        '.kv-box-buttons button:focus-visible { outline: 1px dotted #000; outline-offset: -5px; }',
        '.kv-box-extra { padding: 0 14px 8px; }'
    ].join('\n');

    // Where the user asks for less motion, a window is shown at the centre of the screen, where
    // its slide ends, from the first tick on; the program slides it as ever, so the saved picture
    // is the same.
    var ReducedMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

    var Icons = {
        error: '<svg class="kv-box-icon" width="32" height="32" viewBox="0 0 32 32" role="img" aria-label="エラー">' +
            '<circle cx="16" cy="16" r="14" fill="#e00000" stroke="#800000"/>' +
            '<path d="M10 10 L22 22 M22 10 L10 22" stroke="#fff" stroke-width="3.5"/></svg>',
        question: '<svg class="kv-box-icon" width="32" height="32" viewBox="0 0 32 32" role="img" aria-label="質問">' +
            '<circle cx="16" cy="16" r="14" fill="#fff" stroke="#000080"/>' +
            '<text x="16" y="23" text-anchor="middle" font-size="20" font-weight="bold" fill="#000080"' +
            ' font-family="sans-serif">?</text></svg>'
    };

    function EnsureStyles() {
        if (document.getElementById('kv-desktop-styles'))
            return;
        var style = document.createElement('style');
        style.id = 'kv-desktop-styles';
        style.textContent = Styles;
        document.head.appendChild(style);
    }

    // "はい(&Y)": the caption's text with the access key underlined, and the key.
    function ButtonLabel(button, caption) {
        var at = caption.search(/&[^&]/);
        var key = '';
        if (at < 0) {
            button.textContent = caption.replace(/&&/g, '&');
        } else {
            key = caption.charAt(at + 1);
            button.appendChild(document.createTextNode(caption.slice(0, at).replace(/&&/g, '&')));
            var underlined = document.createElement('u');
            underlined.textContent = key;
            button.appendChild(underlined);
            button.appendChild(document.createTextNode(caption.slice(at + 2).replace(/&&/g, '&')));
            button.setAttribute('aria-keyshortcuts', key.toUpperCase());
        }
        return key.toLowerCase();
    }

    // A caption bar: the caption's text and a close box that calls `close`.
    function CaptionBar(className, caption, close) {
        var bar = document.createElement('div');
        bar.className = className;
        var title = document.createElement('span');
        title.textContent = caption;
        var button = document.createElement('button');
        button.className = 'kv-close';
        button.type = 'button';
        button.textContent = '×';
        button.setAttribute('aria-label', '閉じる');
        button.addEventListener('click', close);
        bar.appendChild(title);
        bar.appendChild(button);
        return {bar: bar, title: title, close: button};
    }

    // The canvas holds the client pixels 1:1; its size changes only when it must, since that
    // clears it.
    function SizeCanvas(canvas, width, height) {
        if (canvas.width != width || canvas.height != height) {
            canvas.width = width;
            canvas.height = height;
        }
    }

    function WebDesktop(module) {
        EnsureStyles();
        this.module = module;
        this.start = performance.now();
        this.events = [];
        this.windows = new Map();
        this.boxes = new Map();
        this.nextWindow = 1;
        this.nextBox = 1;
        this.layer = document.createElement('div');
        this.layer.className = 'kv-desktop';
        document.body.appendChild(this.layer);
        this.fitLayer = this.fitLayer.bind(this);
        window.addEventListener('resize', this.fitLayer);
        this.fitLayer();
    }

    // A window on screen changed: until the browser has drawn the next frame, the program makes
    // no other change (AwaitFrame in WebBackend.cpp).
    WebDesktop.prototype.changed = function (window_) {
        if (!window_.element.hidden)
            this.awaitFrame();
    };

    WebDesktop.prototype.awaitFrame = function () {
        if (this.framePending)
            return;
        this.framePending = true;
        var desktop = this;
        requestAnimationFrame(function () {
            desktop.framePending = false;
        });
    };

    WebDesktop.prototype.now = function () {
        return performance.now() - this.start;
    };

    WebDesktop.prototype.hasEvents = function () {
        return this.events.length > 0;
    };

    WebDesktop.prototype.takeEvent = function () {
        return this.events.shift() || null;
    };

    // The viewport, in the desktop's pixels: scaled down as a whole where it is small.
    WebDesktop.prototype.fitLayer = function () {
        var width = document.documentElement.clientWidth || window.innerWidth;
        var height = document.documentElement.clientHeight || window.innerHeight;
        this.scale = Math.min(1, width / LeastScreenWidth);
        this.screen = {width: Math.round(width / this.scale), height: Math.round(height / this.scale)};
        this.layer.style.width = this.screen.width + 'px';
        this.layer.style.height = this.screen.height + 'px';
        this.layer.style.transform = this.scale < 1 ? 'scale(' + this.scale + ')' : '';
    };

    WebDesktop.prototype.screenSize = function () {
        return this.screen;
    };

    WebDesktop.prototype.frameMargins = function () {
        return {left: Border, top: Border + CaptionHeight, right: Border, bottom: Border};
    };

    WebDesktop.prototype.createWindow = function (caption, toolWindow, stayOnTop, width, height) {
        var id = this.nextWindow++;
        var element = document.createElement('div');
        element.className = 'kv-window';
        element.hidden = true;
        element.setAttribute('role', 'dialog');
        element.setAttribute('aria-label', caption);
        element.dataset.window = String(id);
        var desktop = this;
        var bar = CaptionBar('kv-caption', caption, function () {
            desktop.clickCloseBox(id);
        }).bar;
        var canvas = document.createElement('canvas');
        canvas.className = 'kv-client';
        element.appendChild(bar);
        element.appendChild(canvas);
        this.layer.appendChild(element);
        this.windows.set(id, {element: element, canvas: canvas});
        this.setClientSize(id, width, height);
        this.moveWindow(id, 0, 0);
        return id;
    };

    WebDesktop.prototype.destroyWindow = function (id) {
        var window_ = this.windows.get(id);
        if (!window_)
            return;
        window_.element.remove();
        this.windows.delete(id);
    };

    WebDesktop.prototype.moveWindow = function (id, left, top) {
        var window_ = this.windows.get(id);
        if (!window_)
            return;
        window_.position = {left: left, top: top};
        this.placeWindow(window_);
    };

    WebDesktop.prototype.placeWindow = function (window_) {
        var place = window_.position;
        if (ReducedMotion && ReducedMotion.matches) {
            var size = window_.clientSize;
            place = {left: Math.floor((this.screen.width - size.width - 2 * Border) / 2),
                     top: Math.floor((this.screen.height - size.height - 2 * Border - CaptionHeight) / 2)};
        }
        window_.element.style.left = place.left + 'px';
        window_.element.style.top = place.top + 'px';
        this.changed(window_);
    };

    WebDesktop.prototype.setClientSize = function (id, width, height) {
        var window_ = this.windows.get(id);
        if (!window_)
            return;
        window_.clientSize = {width: width, height: height};
        window_.element.style.width = width + 'px';
        window_.canvas.style.width = width + 'px';
        window_.canvas.style.height = height + 'px';
        SizeCanvas(window_.canvas, width, height);
        if (window_.position)
            this.placeWindow(window_);
        else
            this.changed(window_);
    };

    WebDesktop.prototype.setWindowVisible = function (id, visible) {
        var window_ = this.windows.get(id);
        if (!window_)
            return;
        if (window_.element.hidden == !visible)
            return;
        window_.element.hidden = !visible;
        this.awaitFrame();
    };

    WebDesktop.prototype.present = function (id, heap, pixels, width, height, stride) {
        var window_ = this.windows.get(id);
        if (!window_ || width <= 0 || height <= 0)
            return;
        var image = new ImageData(width, height);
        // One word a pixel, both sides little-endian: 0x00RRGGBB in, 0xFFBBGGRR (R, G, B, A) out.
        // A byte at a time this loop kept the page from answering for tens of milliseconds.
        var source = new Uint32Array(heap.buffer, pixels, stride * (height - 1) + width);
        var target = new Uint32Array(image.data.buffer);
        for (var y = 0; y < height; ++y) {
            var from = y * stride;
            var to = y * width;
            for (var x = 0; x < width; ++x) {
                var pixel = source[from + x];
                target[to + x] = 0xFF000000 | (pixel & 0xFF00) | ((pixel >>> 16) & 0xFF) | ((pixel & 0xFF) << 16);
            }
        }
        SizeCanvas(window_.canvas, width, height);
        window_.canvas.getContext('2d').putImageData(image, 0, 0);
    };

    // A box: a modal dialog of the page, above the program's windows, answered once.
    WebDesktop.prototype.openBox = function (request) {
        var id = this.nextBox++;
        var extra = typeof this.module.kelvaneBox == 'function' ? this.module.kelvaneBox(request) : null;
        var desktop = this;
        var dialog = document.createElement('dialog');
        dialog.className = 'kv-box';
        dialog.setAttribute('role', request.icon == 'none' ? 'dialog' : 'alertdialog');
        dialog.dataset.box = String(id);
        dialog.dataset.kind = request.kind;

        // The close box answers 2, as the system's boxes do.
        var caption = CaptionBar('kv-box-caption', request.caption, function () {
            desktop.answerBox(id, 2);
        });
        caption.title.id = 'kv-box-caption-' + id;
        caption.close.tabIndex = -1;

        var body = document.createElement('div');
        body.className = 'kv-box-body';
        if (Icons[request.icon])
            body.insertAdjacentHTML('beforeend', Icons[request.icon]);
        var text = document.createElement('p');
        text.className = 'kv-box-text';
        text.id = 'kv-box-text-' + id;
        text.textContent = request.text;
        body.appendChild(text);
        var extraRow = null;
        if (extra) {
            extraRow = document.createElement('div');
            extraRow.className = 'kv-box-extra';
            extraRow.appendChild(extra);
        }

        var row = document.createElement('div');
        row.className = 'kv-box-buttons';
        var keys = {};
        var buttons = request.buttons.map(function (button, index) {
            var element = document.createElement('button');
            element.type = 'button';
            var key = ButtonLabel(element, button.caption);
            if (key)
                keys[key] = index;
            element.addEventListener('click', function () {
                desktop.answerBox(id, button.result);
            });
            row.appendChild(element);
            return element;
        });
        dialog.setAttribute('aria-labelledby', caption.title.id);
        dialog.setAttribute('aria-describedby', text.id);
        dialog.appendChild(caption.bar);
        dialog.appendChild(body);
        if (extraRow)
            dialog.appendChild(extraRow);
        dialog.appendChild(row);

        // Esc is the cancel button, a letter its button's access key (with Alt or alone, as on
        // Windows); Enter presses the focused button, the default one to begin with.
        dialog.addEventListener('cancel', function (event) {
            event.preventDefault();
            desktop.pressBoxButton(id, request.cancelButton);
        });
        dialog.addEventListener('keydown', function (event) {
            if (event.ctrlKey || event.metaKey || event.key.length != 1)
                return;
            var index = keys[event.key.toLowerCase()];
            if (index === undefined)
                return;
            event.preventDefault();
            buttons[index].click();
        });
        dialog.addEventListener('close', function () {
            // Closed by the browser itself (a second Esc): the cancel button's answer. Once
            // answered, the box is gone from the list and this does nothing.
            desktop.pressBoxButton(id, request.cancelButton);
        });

        document.body.appendChild(dialog);
        this.boxes.set(id, {dialog: dialog, request: request});
        dialog.showModal();
        var first = buttons[request.defaultButton] || buttons[0];
        if (first)
            first.focus();
        return id;
    };

    WebDesktop.prototype.answerBox = function (id, result) {
        var box = this.boxes.get(id);
        if (!box)
            return;
        this.boxes.delete(id);
        if (box.dialog.open)
            box.dialog.close();
        box.dialog.remove();
        this.events.push({kind: BoxAnswered, window: 0, box: id, result: result});
    };

    // The button at `index` pressed; no such button (none to cancel with) answers 2.
    WebDesktop.prototype.pressBoxButton = function (id, index) {
        var box = this.boxes.get(id);
        if (!box)
            return;
        var button = box.request.buttons[index];
        this.answerBox(id, button ? button.result : 2);
    };

    WebDesktop.prototype.clickCloseBox = function (id) {
        this.events.push({kind: CloseRequested, window: id, box: 0, result: 0});
    };

    // A short tone where the browser lets the page make sound (after the user's drop or click).
    // The tone of a beep as a small WAV file: a sine of FREQUENCY Hz fading out over 0.2 s. An
    // audio element plays it off the page's thread; an AudioContext would open the sound device on
    // it, which took 80 ms and more at the first beep.
    function ToneFile(frequency) {
        var rate = 22050, count = Math.round(rate * 0.2);
        var bytes = new DataView(new ArrayBuffer(44 + 2 * count));
        var text = function (offset, value) {
            for (var i = 0; i < value.length; ++i)
                bytes.setUint8(offset + i, value.charCodeAt(i));
        };
        text(0, 'RIFF');
        bytes.setUint32(4, 36 + 2 * count, true);
        text(8, 'WAVEfmt ');
        bytes.setUint32(16, 16, true);
        bytes.setUint16(20, 1, true); // PCM
        bytes.setUint16(22, 1, true); // mono
        bytes.setUint32(24, rate, true);
        bytes.setUint32(28, 2 * rate, true);
        bytes.setUint16(32, 2, true);
        bytes.setUint16(34, 16, true);
        text(36, 'data');
        bytes.setUint32(40, 2 * count, true);
        for (var i = 0; i < count; ++i) {
            // From 0.15 of full scale down to 0.001, as exponentially as a bell.
            var volume = 0.15 * Math.pow(0.001 / 0.15, i / count);
            bytes.setInt16(44 + 2 * i, Math.round(32767 * volume * Math.sin(2 * Math.PI * frequency * i / rate)), true);
        }
        return URL.createObjectURL(new Blob([bytes.buffer], {type: 'audio/wav'}));
    }

    WebDesktop.prototype.beep = function (type) {
        // Before the user has touched the page the browser refuses sound, with a warning.
        if (navigator.userActivation && !navigator.userActivation.hasBeenActive)
            return;
        try {
            var frequency = type == 0x10 ? 440 : 880;
            var tones = WebDesktop.tones || (WebDesktop.tones = {});
            var tone = new Audio(tones[frequency] || (tones[frequency] = ToneFile(frequency)));
            tone.play().catch(function () {
                // No sound: the box that follows says everything.
            });
        } catch (error) {
            // As above.
        }
    };

    // Web addresses open in a new tab. The program's own files (its information page) are the
    // page's files: the root of its file system is the page's folder.
    WebDesktop.prototype.openAddress = function (address) {
        var target = address;
        var own = /^file:\/\/\/(.*)$/i.exec(address);
        if (own) {
            target = new URL(own[1], document.baseURI).href;
            if (new URL(target).origin != location.origin)
                return;
        }
        if (!/^https?:/i.test(target))
            return;
        window.open(target, '_blank', 'noopener');
    };

    // The saved file, from the program's file system, to the page, or else as a download under its
    // own name.
    WebDesktop.prototype.offerSavedFile = function (path) {
        var bytes = this.module.FS.readFile(path);
        var name = path.slice(path.lastIndexOf('/') + 1);
        if (typeof this.module.kelvaneSaved == 'function') {
            this.module.kelvaneSaved(name, bytes);
            return;
        }
        var url = URL.createObjectURL(new Blob([bytes], {type: 'image/jpeg'}));
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
    };

    // The end of the run: whatever it left standing goes.
    WebDesktop.prototype.close = function () {
        this.boxes.forEach(function (box) {
            box.dialog.remove();
        });
        this.boxes.clear();
        this.windows.clear();
        this.layer.remove();
        window.removeEventListener('resize', this.fitLayer);
    };

    Module['kelvaneDesktop'] = new WebDesktop(Module);
})();
