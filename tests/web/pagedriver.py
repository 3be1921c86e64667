"""Drives the page in Debian's headless Chromium through Selenium and the system chromedriver.

The page is served from its folder on 127.0.0.1 by a small static server that notes every request.
Everything a test sets (the viewport, the local time the page sees, where downloads go) is set
through the driver, before the page's first script runs; the page has no switches for tests.
What the page shows is read from the page: its windows and dialogs are ordinary elements.
"""

import base64
import functools
import http.server
import io
import os
import threading
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
# WebKit, the engine of Safari: Debian's webkit2gtk-driver drives its MiniBrowser (under Xvfb).
WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver'
MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'


def SavedName(name):
    """The download a picture named NAME.EXT gives."""
    return 'Tessaro(OS9) ～ ' + name + '.jpg'


def ZipName(count):
    """The one download of a run that saved COUNT frames."""
    return 'Tessaro(OS9) ～ %d 個の画像.zip' % count

# Runs before any script of the page: the local time reads as today at the given hour and
# minute and goes on from there, and every window position the page shows is noted.
_BEFORE_PAGE = r'''
(() => {
    const RealDate = Date;
    const wanted = new RealDate();
    wanted.setHours(%(hour)d, %(minute)d, 0, 0);
    const offset = wanted.getTime() - RealDate.now();
    class ShiftedDate extends RealDate {
        constructor(...args) {
            if (args.length)
                super(...args);
            else
                super(RealDate.now() + offset);
        }
        static now() { return RealDate.now() + offset; }
    }
    window.Date = ShiftedDate;

    window.__windowSamples = [];
    const note = () => {
        for (const element of document.querySelectorAll('.kv-window')) {
            const samples = window.__windowSamples;
            const sample = {
                window: element.dataset.window, hidden: element.hidden,
                left: parseInt(element.style.left, 10), top: parseInt(element.style.top, 10),
                width: element.offsetWidth, height: element.offsetHeight, t: performance.now()
            };
            const last = samples.filter(s => s.window == sample.window).pop();
            if (!last || last.hidden != sample.hidden || last.left != sample.left || last.top != sample.top)
                samples.push(sample);
        }
    };
    new MutationObserver(note).observe(document, {subtree: true, childList: true, attributes: true,
        attributeFilter: ['style', 'hidden']});
})();
'''


class StaticServer:
    """The page's folder on 127.0.0.1, with a note of every path asked for and when."""

    def __init__(self, folder):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def log_request(self, code='-', size='-'):
                server.requests.append((time.monotonic(), self.path, code))

        self._httpd = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        self.url = 'http://127.0.0.1:%d/' % self._httpd.server_port
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()


class PageBrowser:
    """One headless Chromium with the page open."""

    def __init__(self, url, downloads, width=1024, height=768, pixel_ratio=1, mobile=False,
                 clock=(12, 0), before_page='', wait=True):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        # As root Chromium runs only without its sandbox. The window holds at least the viewport
        # the test asks for, which is set exactly below.
        window = '--window-size=%d,%d' % (max(width, 800), max(height, 600))
        for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                         '--no-first-run', '--hide-scrollbars', window):
            options.add_argument(argument)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.downloads = downloads
        self.url = url
        self.cdp('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': pixel_ratio, 'mobile': mobile})
        self.cdp('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        self.cdp('Page.addScriptToEvaluateOnNewDocument',
                 {'source': _BEFORE_PAGE % {'hour': clock[0], 'minute': clock[1]} + before_page})
        self.driver.set_script_timeout(60)
        self.driver.get(url)
        if wait:
            self.wait_for(lambda: self.script('return typeof KelvaneProgram == "function"'), 'the program to load')

    def cdp(self, command, parameters=None):
        return self.driver.execute_cdp_cmd(command, parameters or {})

    def script(self, source, *arguments):
        return self.driver.execute_script(source, *arguments)

    def quit(self):
        self.driver.quit()

    def wait_for(self, condition, what, timeout=30.0):
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError('timed out waiting for ' + what)
            time.sleep(0.02)

    # What the user does.

    def drop(self, files, target='#icon'):
        """Drops files on the page: (name, bytes) pairs, or (name, None) for a folder."""
        payload = [[name, None if data is None else base64.b64encode(data).decode()] for name, data in files]
        self.script(r'''
            const transfer = new DataTransfer();
            const folders = [];
            for (const [name, data] of arguments[0]) {
                if (data === null) {
                    folders.push(name);
                    continue;
                }
                const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
                transfer.items.add(new File([bytes], name));
            }
            const event = new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true});
            if (folders.length) {
                // A DataTransfer made by a script holds files only: a dropped folder's item is
                // what the browser gives for one.
                const items = Array.from(transfer.items);
                for (const name of folders)
                    items.push({kind: 'file', getAsFile: () => null,
                        webkitGetAsEntry: () => ({isDirectory: true, name: name})});
                Object.defineProperty(event, 'dataTransfer', {value: {
                    types: ['Files'], items: items, files: transfer.files}});
            }
            document.querySelector(arguments[1]).dispatchEvent(event);
        ''', payload, target)

    def choose(self, paths):
        """Picks files in the page's file chooser."""
        self.driver.find_element(By.ID, 'chooser').send_keys('\n'.join(paths))

    def double_click_icon(self):
        webdriver.ActionChains(self.driver).double_click(self.driver.find_element(By.ID, 'icon')).perform()

    def click(self, selector):
        """Clicks an element where it is at this very moment: a window that slides 32 pixels a
        tick outruns a click placed from outside the page."""
        self.script('document.querySelector(arguments[0]).click()', selector)

    def press_key_on_icon(self, key):
        icon = self.driver.find_element(By.ID, 'icon')
        self.script('arguments[0].focus()', icon)
        webdriver.ActionChains(self.driver).send_keys(key).perform()

    # What the page shows.

    def box(self):
        """The open box as the page has it (None when there is none)."""
        return self.script(r'''
            const dialog = document.querySelector('dialog.kv-box[open]');
            if (!dialog)
                return null;
            const caption = document.getElementById(dialog.getAttribute('aria-labelledby'));
            const text = document.getElementById(dialog.getAttribute('aria-describedby'));
            const icon = dialog.querySelector('.kv-box-icon');
            const rect = dialog.getBoundingClientRect();
            return {
                caption: caption.textContent, text: text.textContent, kind: dialog.dataset.kind,
                role: dialog.getAttribute('role'), icon: icon ? icon.getAttribute('aria-label') : null,
                buttons: Array.from(dialog.querySelectorAll('.kv-box-buttons button')).map(b => b.textContent),
                focused: document.activeElement ? document.activeElement.textContent : null,
                rect: [rect.left, rect.top, rect.right, rect.bottom]
            };
        ''')

    def wait_for_box(self, timeout=30.0):
        return self.wait_for(self.box, 'a box', timeout)

    def press(self, caption):
        """Clicks the open box's button with this caption, as the user does."""
        for button in self.driver.find_elements(By.CSS_SELECTOR, 'dialog.kv-box[open] .kv-box-buttons button'):
            if button.text == caption:
                button.click()
                return
        raise AssertionError('no button %r in %r' % (caption, self.box()))

    def send_keys(self, keys):
        webdriver.ActionChains(self.driver).send_keys(keys).perform()

    def windows(self):
        return self.script(r'''
            return Array.from(document.querySelectorAll('.kv-window')).map(e => {
                const r = e.getBoundingClientRect();
                return {hidden: e.hidden, caption: e.querySelector('.kv-caption span').textContent,
                        rect: [r.left, r.top, r.right, r.bottom]};
            });
        ''')

    def samples(self):
        return self.script('return window.__windowSamples')

    def shown_samples(self):
        """The window positions the page showed while the window was visible."""
        return [sample for sample in self.samples() if not sample['hidden']]

    def viewport(self):
        return self.script('return [document.documentElement.clientWidth, document.documentElement.clientHeight]')

    def running(self):
        return self.script("return document.getElementById('status').textContent == '処理中…'")

    def wait_for_end(self, timeout=30.0):
        self.wait_for(lambda: not self.running() and not self.box()
                      and not self.script("return document.querySelector('.kv-desktop') != null"),
                      'the end of the run', timeout)

    def wait_for_download(self, name, timeout=30.0):
        path = os.path.join(self.downloads, name)

        def done():
            partial = [n for n in os.listdir(self.downloads) if n.endswith('.crdownload')]
            return os.path.exists(path) and not partial
        self.wait_for(done, 'the download ' + name, timeout)
        with open(path, 'rb') as file:
            return file.read()

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def console(self):
        return self.driver.get_log('browser')

    def device_pixels(self, rect):
        """What the screen shows of a rectangle of the page (CSS pixels: left, top, right,
        bottom), in device pixels: rows of (r, g, b)."""
        clip = {'x': rect[0], 'y': rect[1], 'width': rect[2] - rect[0], 'height': rect[3] - rect[1], 'scale': 1}
        shot = self.cdp('Page.captureScreenshot', {'format': 'png', 'clip': clip})
        image = Image.open(io.BytesIO(base64.b64decode(shot['data']))).convert('RGB')
        pixels = list(image.getdata())
        return [pixels[y * image.width:(y + 1) * image.width] for y in range(image.height)]



class WebKitPageBrowser(PageBrowser):
    """The page in WebKit's MiniBrowser, driven by WebKitWebDriver: the same interface where WebKit
    has what it needs. Its driver has no way to run a script before the page's own, so the clock
    and the window samples are set up once the page has loaded (before any run, which is what
    they are for); downloads are read back from the page's list of saved files (their blobs), and
    written to the download folder as a browser would."""

    def __init__(self, url, downloads, width=1024, height=768, clock=(12, 0), before_page='', wait=True,
                 **unsupported):
        if unsupported or before_page:
            raise unittest.SkipTest('not in WebKit: ' + ', '.join(sorted(unsupported) or ['a script before the page']))
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument('--automation')
        self.driver = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, options=options)
        self.downloads = downloads
        self.url = url
        # The viewport is what is left of the window beside its own bars: the tests read it.
        self.driver.set_window_size(width, height)
        self.driver.set_script_timeout(60)
        self.driver.get(url)
        sizes = []

        def settled():
            sizes.append(self.viewport())
            time.sleep(0.2)
            return len(sizes) > 4 and len({tuple(size) for size in sizes[-5:]}) == 1
        self.wait_for(settled, 'the window to keep its size')
        if wait:
            self.wait_for(lambda: self.script('return typeof KelvaneProgram == "function"'), 'the program to load')
            self.script(_BEFORE_PAGE % {'hour': clock[0], 'minute': clock[1]})

    def cdp(self, command, parameters=None):
        raise unittest.SkipTest('not in WebKit: ' + command)

    def console(self):
        return []

    def saved(self):
        return self.script("return Array.from(document.querySelectorAll('#saved a')).map(a => a.download)")

    def wait_for_download(self, name, timeout=30.0):
        self.wait_for(lambda: name in self.saved(), 'the download ' + name, timeout)
        data = self.driver.execute_async_script(r'''
            const done = arguments[arguments.length - 1];
            const link = Array.from(document.querySelectorAll('#saved a')).find(a => a.download == arguments[0]);
            fetch(link.href).then(r => r.arrayBuffer()).then(bytes => {
                let text = '';
                for (const byte of new Uint8Array(bytes))
                    text += String.fromCharCode(byte);
                done(btoa(text));
            });''', name)
        content = base64.b64decode(data)
        with open(os.path.join(self.downloads, name), 'wb') as file:
            file.write(content)
        return content
