#!/usr/bin/python3
"""Times the page in headless Chromium: from a drop (or a pick in the file chooser) to the first
frame of the window, and to the saved picture's link in the list of saved pictures.

Each picture gets a page of its own, opened once; the first run on it instantiates the program
for the first time (its compilation is finished before the first drop) and is reported apart
as "cold"; the medians are of the RUNS runs after it, each a new drop on the same page. The
times are the page's own performance.now(): the drop is dispatched, and its time taken, in one
script, after the picture's bytes are already in the page; a pick in the chooser is timed from
its change event (a capture listener on the document, which runs before the page's own).

Usage: web-page.py [--page FOLDER] [--pictures FOLDER] [--sizes "1 24"] [--chosen "300"]
                   [--runs 5] [--results bench/RESULTS.md]
The pictures are baseline-<MP>mp.jpg in the pictures folder (bench/web-page.sh makes them).
Sizes in --chosen go through the file chooser (their bytes never pass through the driver) and
are run once after the cold run.
"""

import argparse
import base64
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'web'))
import pagedriver  # noqa: E402

START = '<!-- page-results-start -->'
END = '<!-- page-results-end -->'

# Notes when each saved picture's link is listed, when the chooser hands the page files, when
# the program's instance is ready (the picture read and the compiled code instantiated), when a
# 4 ms interval timer gets to run (a gap between two of its calls is a time the tab was busy, or
# ran other tasks first), and the browser's long tasks: tasks of 50 ms or more, in which the page
# could not answer a click or a key at all.
_WATCH = r'''
if (!window.__benchSaved) {
    window.__benchTicks = [];
    window.__benchReady = [];
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = function () {
        const made = instantiate.apply(this, arguments);
        made.then(() => window.__benchReady.push(performance.now()), () => {});
        return made;
    };
    setInterval(() => window.__benchTicks.push(performance.now()), 4);
    window.__benchLongTasks = [];
    new PerformanceObserver(list => {
        for (const task of list.getEntries())
            window.__benchLongTasks.push([task.startTime, task.duration]);
    }).observe({type: 'longtask', buffered: true});
    window.__benchSaved = [];
    new MutationObserver(records => {
        const now = performance.now();
        for (const record of records)
            for (const node of record.addedNodes)
                if (node.nodeName == 'LI')
                    window.__benchSaved.push(now);
    }).observe(document.getElementById('saved'), {childList: true});
    window.__benchChosen = [];
    document.addEventListener('change', event => {
        if (event.target.id == 'chooser')
            window.__benchChosen.push(performance.now());
    }, true);
}
'''

_STALL = r'''
const [from, to] = arguments;
let last = from, longest = 0;
for (const tick of window.__benchTicks.filter(t => t > from && t <= to).concat([to])) {
    longest = Math.max(longest, tick - last);
    last = tick;
}
window.__benchTicks = window.__benchTicks.filter(t => t > to);
return longest;
'''

# The longest long task that began after the drop and before the link, 0 when there was none (no
# task of 50 ms or more). The task that dispatches the drop is the driver's script, not the page's.
_LONG_TASK = r'''
const [from, to] = arguments;
return Math.max(0, ...window.__benchLongTasks.filter(([start]) => start > from && start < to)
    .map(([start, duration]) => duration));
'''

# The picture's File, made once per page, before any timing.
_HOLD = r'''
const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
window.__benchFile = new File([bytes], arguments[0]);
'''

_DROP = r'''
const transfer = new DataTransfer();
transfer.items.add(window.__benchFile);
const event = new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true});
const start = performance.now();
document.getElementById('icon').dispatchEvent(event);
return start;
'''


class Page:
    """One browser with the page open, ready for runs on one picture."""

    def __init__(self, url, width, height):
        self.downloads = tempfile.mkdtemp(prefix='kelvane-page-bench-')
        self.browser = pagedriver.PageBrowser(url, self.downloads, width=width, height=height, clock=(10, 15))
        # The page compiles the program and fetches the font as it opens; a drop does not wait
        # for them, but the cold run is meant to time the first instantiation, not the compile.
        self.browser.wait_for(lambda: self.browser.script(
            "return performance.getEntriesByType('resource').filter("
            "e => /kelvane\\.wasm$|ipagp\\.ttf$/.test(e.name) && e.responseEnd > 0).length >= 2"),
            'the program and the font', 60)
        time.sleep(2.0)
        self.browser.script(_WATCH)

    def close(self):
        self.browser.quit()
        shutil.rmtree(self.downloads, True)

    def run(self, path, chosen, timeout):
        """One run: ms to the first frame, to the saved link, the longest stall between, ms to the
        program's instance, and the longest long task between (0: none)."""
        browser = self.browser
        name = os.path.basename(path)
        samples = len(browser.samples())
        saved = browser.script('return window.__benchSaved.length')
        ready = browser.script('return window.__benchReady.length')
        if chosen:
            picks = browser.script('return window.__benchChosen.length')
            browser.choose([path])
            start = browser.wait_for(
                lambda: browser.script('return window.__benchChosen[arguments[0]]', picks), 'the pick', timeout)
        else:
            start = browser.script(_DROP)
        browser.wait_for_box(timeout)
        browser.wait_for(lambda: browser.script('return window.__benchSaved.length') > saved, 'the link', timeout)
        link = browser.script('return window.__benchSaved[arguments[0]]', saved)
        stall = browser.script(_STALL, start, link)
        longTask = browser.script(_LONG_TASK, start, link)
        instance = browser.script('return window.__benchReady[arguments[0]]', ready)
        shown = [s for s in browser.samples()[samples:] if not s['hidden']]
        if not shown:
            raise AssertionError('no window shown for ' + name)
        browser.press('OK')
        browser.wait_for_end(timeout)
        saved_name = pagedriver.SavedName(os.path.splitext(name)[0])
        browser.wait_for_download(saved_name, timeout)
        os.remove(os.path.join(self.downloads, saved_name))
        return shown[0]['t'] - start, link - start, stall, instance - start, longTask


def Measure(url, path, chosen, runs, width, height):
    page = Page(url, width, height)
    try:
        timeout = 600.0 if chosen else 120.0
        if not chosen:
            with open(path, 'rb') as file:
                page.browser.script(_HOLD, os.path.basename(path), base64.b64encode(file.read()).decode())
        cold = page.run(path, chosen, timeout)
        warm = [page.run(path, chosen, timeout) for _ in range(runs)]
    finally:
        page.close()
    return cold, warm


def Chromium():
    try:
        out = subprocess.run([pagedriver.CHROMIUM, '--version'], capture_output=True, text=True).stdout
        return ' '.join(out.split()[:2]) or 'Chromium'
    except OSError:
        return 'Chromium'


def Write(results, block):
    with open(results, encoding='utf-8') as file:
        text = file.read()
    if START in text:
        text = text[:text.index(START)] + block + text[text.index(END) + len(END):]
    else:
        text = text.rstrip('\n') + '\n\n## The page in Chromium\n\n' + block + '\n'
    with open(results, 'w', encoding='utf-8') as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--page', default=os.path.join(ROOT, 'build-web', 'page'))
    parser.add_argument('--pictures', default=os.path.join(os.environ.get('TMPDIR', '/tmp'), 'kelvane-bench'))
    parser.add_argument('--sizes', default='1 24', help='megapixels, dropped')
    parser.add_argument('--chosen', default='', help='megapixels, through the file chooser, one run')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--width', type=int, default=1024)
    parser.add_argument('--height', type=int, default=768)
    parser.add_argument('--results', help='the RESULTS.md to write the table into')
    options = parser.parse_args()

    # The page as it is now: a build that rewrites the folder meanwhile does not mix two versions.
    snapshot = tempfile.mkdtemp(prefix='kelvane-page-')
    shutil.copytree(options.page, snapshot, dirs_exist_ok=True)
    server = pagedriver.StaticServer(snapshot)
    rows = []
    try:
        cases = [(mp, False, options.runs) for mp in options.sizes.split()]
        cases += [(mp, True, 1) for mp in options.chosen.split()]
        for mp, chosen, runs in cases:
            path = os.path.join(options.pictures, 'baseline-%smp.jpg' % mp)
            cold, warm = Measure(server.url, path, chosen, runs, options.width, options.height)
            frame = statistics.median(w[0] for w in warm)
            link = statistics.median(w[1] for w in warm)
            spread = lambda k: '%.0f–%.0f' % (min(w[k] for w in warm), max(w[k] for w in warm))
            stall = statistics.median(w[2] for w in warm)
            ready = statistics.median(w[3] for w in warm)
            longest = max(w[4] for w in warm)
            long_task = '%.0f ms' % longest if longest else 'none'
            row = '| %s MP baseline (%.1f MB) | %s | %.0f ms | %.0f ms | %.0f ms | %s | %.0f ms | %.0f ms | %s | %s | %.0f / %.0f / %.0f ms |' % (
                mp, os.path.getsize(path) / 1e6, 'chooser' if chosen else 'drop',
                ready, frame, link, spread(0) if runs > 1 else '-', link - frame, stall, long_task, runs,
                cold[0], cold[1], cold[2])
            print(row, flush=True)
            rows.append(row)
    finally:
        server.stop()
        shutil.rmtree(snapshot, True)

    load = open('/proc/loadavg').read().split()[:3]
    table = '\n'.join(['| picture | from | instance ready | first frame | saved link | first frame, range | frame to link '
                       '| longest stall | long tasks (50 ms or more), longest | runs | cold run: frame / link / stall |',
                       '|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|'] + rows)
    print(table)
    if options.results:
        block = '\n'.join([
            START,
            'Measured by bench/web-page.py (%s, %d cores, load average at the end %s, %s, viewport %d×%d);'
            % (time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime()), os.cpu_count(), ' '.join(load),
               Chromium(), options.width, options.height),
            'times from the drop (or the chooser\'s change event) in the page\'s own clock; medians of the',
            'runs after the first on each page; the first (cold: the first instantiation of the compiled',
            'program) is in the last column and not in the medians. Longest stall: the longest the page',
            'kept a 4 ms interval timer from running between the drop and the link (two tasks in a row',
            'count as one stall). Long tasks: the browser\'s own count of tasks of 50 ms or more, in which',
            'the page answers no click or key, over every warm run. Instance ready: the picture read from',
            'its File and the compiled program instantiated, before the program starts.',
            '',
            table,
            END])
        Write(options.results, block)


if __name__ == '__main__':
    main()
