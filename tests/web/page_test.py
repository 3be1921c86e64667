#!/usr/bin/python3
"""The page in a real browser (headless Chromium): drops, the file chooser, the run without a file,
bad files, a close during the slide, a phone's viewport, offline use.

Saved pictures are held to the native Linux program's recorded runs
(tests/data/fingerprints/external-pictures.txt, where each picture was run as "picture.EXT"), or,
for names of their own, to the same build's program under node, which is held to those runs.

Usage: page_test.py --page FOLDER [--node-program kelvane.js] [--screenshots FOLDER] [unittest args]
"""

import argparse
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagedriver  # noqa: E402
from pagedriver import SavedName, ZipName  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEST_DATA = os.path.join(ROOT, 'tests', 'data')
JPEG = 'external/corpus/jpeg/libjpeg-turbo/testorig.jpg'  # 227 x 149
BMP = 'external/bmpsuite/g/rgb24.bmp'  # 127 x 64
PHOTO = 'external/corpus/jpeg/jpeg-decoder/blank_800x280.jpg'
LARGE = 'external/corpus/jpeg/jpeg-decoder/mjpeg.jpg'  # 960 x 720: the largest window
HEIC = 'external/libheif/example.heic'  # a photo: HEVC's deblocking and SAO change many of its pixels
AVIF = 'external/libheif/example.avif'
SETTINGS = argparse.Namespace(page=None, node_program=None, screenshots=None, npm=None, engine='chromium')

STEP = 32  # the slide's step, in pixels


def Picture(relative):
    with open(os.path.join(TEST_DATA, relative), 'rb') as file:
        return file.read()


def Fingerprint(data):
    """FNV-1a, 64 bits, as the recorded runs have it."""
    value = 0xCBF29CE484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return '%016x' % value


def NativeFingerprint(relative):
    with open(os.path.join(TEST_DATA, 'fingerprints', 'external-pictures.txt'), encoding='utf-8') as file:
        for line in file:
            fields = line.split()
            if fields and fields[0] == relative:
                return fields[2]
    raise KeyError(relative)


class PageCase(unittest.TestCase):
    """A served page and a browser per test, with a folder for its downloads."""

    viewport = dict(width=1024, height=768)

    def setUp(self):
        self.server = pagedriver.StaticServer(SETTINGS.page)
        self.addCleanup(self.server.stop)
        self.downloads = tempfile.mkdtemp(prefix='kelvane-downloads-')
        self.addCleanup(shutil.rmtree, self.downloads, True)

    def open(self, url=None, **options):
        settings = dict(self.viewport)
        settings.update(options)
        kind = pagedriver.WebKitPageBrowser if SETTINGS.engine == 'webkit' else pagedriver.PageBrowser
        browser = kind(url or self.server.url, self.downloads, **settings)
        self.addCleanup(browser.quit)
        self.addCleanup(self.assertNoPageErrors, browser)
        return browser

    # Errors the page's console shows: an uncaught exception of the page or the program, a file
    # the page could not load. A test that takes the server away expects the latter.
    quiet_console = True

    def assertNoPageErrors(self, browser):
        if self.quiet_console:
            errors = [entry['message'] for entry in browser.console() if entry['level'] == 'SEVERE']
            self.assertEqual(errors, [])

    def screenshot(self, browser, name):
        if SETTINGS.screenshots:
            os.makedirs(SETTINGS.screenshots, exist_ok=True)
            browser.screenshot(os.path.join(SETTINGS.screenshots, name + '.png'))

    def Zipped(self, browser, name):
        """The frames in the zip download NAME, by name, in the zip's order."""
        with zipfile.ZipFile(io.BytesIO(browser.wait_for_download(name))) as archive:
            return {entry.filename: archive.read(entry) for entry in archive.infolist()}

    def assertSavedBox(self, box, text):
        self.assertEqual(box['caption'], 'Kelvane')
        self.assertEqual(box['text'], text)
        self.assertEqual(box['buttons'], ['OK'])
        self.assertEqual(box['focused'], 'OK')

    def assertSlidFromOffScreen(self, browser, screen):
        """The window was first seen wholly off screen, then moved along one axis in steps of 32
        until it reached or just passed the centre, with the other axis centred throughout."""
        samples = browser.shown_samples()
        self.assertGreater(len(samples), 2, samples)
        first, last = samples[0], samples[-1]
        width, height = first['width'], first['height']
        outside = (first['left'] >= screen[0] or first['left'] + width <= 0
                   or first['top'] >= screen[1] or first['top'] + height <= 0)
        self.assertTrue(outside, 'first seen at %r on a %r screen' % (first, screen))
        centre = ((screen[0] - width) // 2, (screen[1] - height) // 2)
        axis = 0 if first['top'] == last['top'] else 1
        position = lambda sample: (sample['left'], sample['top'])  # noqa: E731
        self.assertEqual(position(last)[1 - axis], centre[1 - axis])
        self.assertLess(abs(position(last)[axis] - centre[axis]), STEP)
        for before, after in zip(samples, samples[1:]):
            self.assertEqual(abs(position(after)[axis] - position(before)[axis]), STEP, (before, after))
            self.assertEqual(position(after)[1 - axis], position(before)[1 - axis])


class SmokeTest(PageCase):
    def test_a_dropped_jpeg_is_downloaded_as_the_native_program_saves_it(self):
        browser = self.open(clock=(12, 30))
        browser.drop([('picture.jpg', Picture(JPEG))])
        box = browser.wait_for_box()
        self.assertSavedBox(box, '136 x 120 のTessaro形式で保存しました。')
        saved = browser.wait_for_download(SavedName('picture'))
        self.assertEqual(Fingerprint(saved), NativeFingerprint(JPEG))
        browser.press('OK')
        browser.wait_for_end()
        self.assertEqual(browser.windows(), [])


class DropTest(PageCase):
    def test_a_jpeg_slides_in_from_the_clocks_side_and_is_saved_as_a_download(self):
        browser = self.open(clock=(12, 30))  # half past: from the bottom
        # The screen the run sees (a browser's bar for the download may take some of it later).
        screen = browser.viewport()
        browser.drop([('picture.jpg', Picture(JPEG))])
        browser.wait_for(lambda: [w for w in browser.windows() if not w['hidden']], 'the window')
        # A window parked outside the viewport gives the page no scroll bars.
        self.assertTrue(browser.script(
            'const page = document.documentElement;'
            'return page.scrollWidth <= page.clientWidth && page.scrollHeight <= page.clientHeight'))
        time.sleep(0.15)
        self.screenshot(browser, 'slide-half-way')
        box = browser.wait_for_box()
        self.screenshot(browser, 'completion-box')
        self.assertSavedBox(box, '136 x 120 のTessaro形式で保存しました。')
        self.assertEqual(box['role'], 'dialog')
        self.assertSlidFromOffScreen(browser, screen)
        samples = browser.shown_samples()
        self.assertGreater(samples[0]['top'], samples[-1]['top'], 'from the bottom at half past')
        self.assertEqual(browser.windows()[0]['caption'], 'Kelvane！')
        saved = browser.wait_for_download(SavedName('picture'))
        self.assertEqual(Fingerprint(saved), NativeFingerprint(JPEG))
        browser.send_keys('\n')  # the default button
        browser.wait_for_end()

    def test_a_bitmap_from_the_file_chooser_enters_from_the_left(self):
        browser = self.open(clock=(12, 45))
        folder = tempfile.mkdtemp(prefix='kelvane-chosen-')
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, 'picture.bmp')
        shutil.copy(os.path.join(TEST_DATA, BMP), path)
        screen = browser.viewport()
        browser.choose([path])
        box = browser.wait_for_box()
        self.assertSavedBox(box, box['text'])
        samples = browser.shown_samples()
        self.assertLess(samples[0]['left'], samples[-1]['left'], 'from the left at a quarter to')
        self.assertSlidFromOffScreen(browser, screen)
        self.assertEqual(Fingerprint(browser.wait_for_download(SavedName('picture'))), NativeFingerprint(BMP))
        browser.press('OK')
        browser.wait_for_end()

    def test_five_pictures_at_once_are_framed_in_turn_with_one_box_and_one_zip(self):
        names = ['one.jpg', 'two.bmp', 'three.jpg', 'four.jpg', 'five.bmp']
        sources = [JPEG, BMP, PHOTO, JPEG, BMP]
        files = [(name, Picture(source)) for name, source in zip(names, sources)]
        browser = self.open(clock=(12, 10))
        browser.drop(files)
        box = browser.wait_for_box(timeout=60)
        self.assertTrue(box['text'].startswith('5 個の画像をTessaro形式で保存しました。'), box['text'])
        self.assertTrue(box['text'].endswith(
            '5 個の画像を 1 つの ZIP ファイル「' + ZipName(5) + '」にまとめてダウンロードしました。'), box['text'])
        expected = self.NodeRun(files)
        frames = self.Zipped(browser, ZipName(5))
        self.assertEqual(list(frames), [SavedName(name.rsplit('.', 1)[0]) for name in names])
        for name in names:
            self.assertEqual(frames[SavedName(name.rsplit('.', 1)[0])], expected[name], name)
        browser.press('OK')
        browser.wait_for_end()
        self.assertEqual(os.listdir(self.downloads), [ZipName(5)], 'one download, nothing else')

    def test_heic_and_avif_are_framed_as_the_native_program_frames_them(self):
        # The page's own build of the decoders (ASYNCIFY, -Oz), not only the node program's. Named
        # as the recorded runs named them: the title shows the name.
        for name, source in [('picture.heic', HEIC), ('picture.avif', AVIF)]:
            with self.subTest(name):
                browser = self.open(clock=(12, 0))
                browser.drop([(name, Picture(source))])
                browser.wait_for_box(timeout=120)
                saved = browser.wait_for_download(SavedName('picture'))
                self.assertEqual(Fingerprint(saved), NativeFingerprint(source))
                browser.press('OK')
                browser.wait_for_end()
                os.remove(os.path.join(self.downloads, SavedName('picture')))

    def test_names_met_twice_and_a_file_named_like_a_folder_are_kept_apart(self):
        # The page keeps each file in a folder of its own: the second x.jpg once went into a
        # folder "2", where the file "2" then could not be written, and nothing was saved.
        files = [('x.jpg', Picture(JPEG)), ('x.jpg', Picture(PHOTO)), ('2', Picture(BMP))]
        browser = self.open(clock=(12, 10))
        browser.drop(files)
        box = browser.wait_for_box(timeout=60)
        self.assertTrue(box['text'].startswith('2 個の画像をTessaro形式で保存しました。\n1 個のファイルは保存しませんでした。'),
                        box['text'])
        self.assertNotIn('/pictures', box['text'])
        self.assertIn('2', box['text'])
        frames = self.Zipped(browser, ZipName(2))
        self.assertEqual(list(frames), [SavedName('x'), 'Tessaro(OS9) ～ x (2).jpg'])
        self.assertEqual(frames[SavedName('x')], self.NodeRun(files[:1])['x.jpg'])
        self.assertEqual(frames['Tessaro(OS9) ～ x (2).jpg'], self.NodeRun(files[1:2])['x.jpg'])
        browser.press('OK')
        browser.wait_for_end()

    def NodeRun(self, files):
        """The saved bytes of each picture from the same build's program under node, in one run."""
        if not SETTINGS.node_program:
            self.skipTest('no program to run under node (--node-program)')
        folder = tempfile.mkdtemp(prefix='kelvane-node-')
        self.addCleanup(shutil.rmtree, folder, True)
        paths = []
        for name, data in files:
            paths.append(os.path.join(folder, name))
            with open(paths[-1], 'wb') as file:
                file.write(data)
        environment = dict(os.environ, KELVANE_BACKEND='headless', KELVANE_CLOCK='12:10')
        subprocess.run([os.path.join(ROOT, 'scripts', 'web-node'), SETTINGS.node_program] + paths,
                       env=environment, check=True, capture_output=True)
        saved = {}
        for name, _ in files:
            with open(os.path.join(folder, SavedName(name.rsplit('.', 1)[0])), 'rb') as file:
                saved[name] = file.read()
        return saved


class SharpnessTest(PageCase):
    viewport = dict(width=1024, height=768, pixel_ratio=2)

    def test_at_twice_the_pixel_density_each_client_pixel_is_a_sharp_two_by_two_square(self):
        browser = self.open(clock=(12, 30))
        browser.drop([('picture.jpg', Picture(LARGE))])
        browser.wait_for_box()
        client = browser.script('''
            const rect = document.querySelector('.kv-window canvas').getBoundingClientRect();
            return [rect.left, rect.top, rect.right, rect.bottom];''')
        # The part of the largest window's client area the box does not cover: its top rows, the
        # frame's title bar with its text and part of the picture.
        rows = browser.device_pixels([client[0], client[1], client[2], client[1] + 40])
        self.assertEqual((len(rows), len(rows[0])), (80, 2 * (client[2] - client[0])))
        blurred = [(x, y) for y in range(0, len(rows), 2) for x in range(0, len(rows[0]), 2)
                   if len({rows[y][x], rows[y][x + 1], rows[y + 1][x], rows[y + 1][x + 1]}) != 1]
        self.assertEqual(blurred, [])
        browser.press('OK')
        browser.wait_for_end()


class NoFileTest(PageCase):
    def test_a_double_click_on_the_icon_prompts_and_yes_opens_the_information_page(self):
        browser = self.open()
        browser.double_click_icon()
        box = browser.wait_for_box()
        self.screenshot(browser, 'prompt')
        self.assertEqual(box['text'], 'アイコン（実行ファイル）上に画像ファイルをドロップしてください。')
        self.assertEqual(box['buttons'], ['OK'])
        browser.press('OK')
        question = browser.wait_for(
            lambda: (browser.box() or {}).get('caption') == '確認' and browser.box(), 'the question')
        self.assertEqual(question['text'], 'インフォメーションを参照しますか？')
        self.assertEqual(question['buttons'], ['はい(Y)', 'いいえ(N)'])
        self.assertEqual(question['icon'], '質問')
        tabs = set(browser.driver.window_handles)
        browser.press('はい(Y)')
        browser.wait_for_end()
        opened = browser.wait_for(lambda: set(browser.driver.window_handles) - tabs, 'a new tab')
        browser.driver.switch_to.window(opened.pop())
        browser.wait_for(lambda: 'kelvane-info.html' in browser.driver.current_url, 'the page to load')
        self.assertEqual(browser.driver.current_url, self.server.url + 'kelvane-info.html?pf=w&sn=kelvane')
        self.assertIn('Kelvane', browser.driver.title)
        self.assertEqual(os.listdir(self.downloads), [])

    def test_enter_on_the_icon_prompts_and_no_esc_or_the_close_box_opens_nothing(self):
        browser = self.open()
        answers = [('the access key of いいえ(N)', lambda: browser.send_keys('n')),
                   ('Esc, the cancel button', lambda: browser.send_keys('\ue00c')),
                   ('the close box', lambda: browser.click('dialog.kv-box[open] .kv-close'))]
        for answer, give in answers:
            with self.subTest(answer=answer):
                browser.press_key_on_icon('\n')
                self.assertEqual(browser.wait_for_box()['text'],
                                 'アイコン（実行ファイル）上に画像ファイルをドロップしてください。')
                browser.send_keys('\n')  # the default button
                browser.wait_for(lambda: (browser.box() or {}).get('caption') == '確認', 'the question')
                tabs = set(browser.driver.window_handles)
                give()
                browser.wait_for_end()
                time.sleep(0.3)
                self.assertEqual(set(browser.driver.window_handles), tabs)


class BadInputTest(PageCase):
    def test_a_file_that_cannot_be_framed_gets_one_error_box_and_no_download(self):
        png = bytes.fromhex('89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489')
        cases = [
            # Named as the user gave them, not by where the page keeps them.
            ('notes.txt', png, 'ファイル notes.txt は Kelvane が読める画像ではありません'),
            ('photos', None, 'photos はフォルダーです'),
            # Pictures that cannot be read get the reader's own error; an empty one holds nothing.
            ('fake.jpg', b'\x00' * 64, 'JPEG エラー'),
            ('empty.jpg', b'', '画像のデータが途中で終わっているか、壊れています'),
        ]
        # Wide enough for the longest of these texts in one line: a box is sized for its text.
        browser = self.open(width=1920, height=1080)
        for name, data, words in cases:
            with self.subTest(name=name):
                browser.drop([(name, data)])
                box = browser.wait_for_box()
                self.assertEqual(box['kind'], 'error', box)
                self.assertEqual(box['icon'], 'エラー', box)
                self.assertIn(words, box['text'])
                # No line of it is broken.
                shown, lines = browser.script(
                    "const text = document.querySelector('dialog.kv-box[open] .kv-box-text');"
                    "const height = text.getBoundingClientRect().height;"
                    "return [Math.round(height / parseFloat(getComputedStyle(text).lineHeight)),"
                    " text.textContent.split('\\n').length];")
                self.assertEqual(shown, lines, box['text'])
                browser.press('OK')
                browser.wait_for_end()
                self.assertFalse(browser.shown_samples(), 'a window was shown')
        self.assertEqual(os.listdir(self.downloads), [])

    def test_twenty_files_at_once_give_one_zip_of_twenty_frames_and_one_box(self):
        names = ['picture%02d.bmp' % number for number in range(20)]
        browser = self.open(clock=(12, 0))
        browser.drop([(name, Picture(BMP)) for name in names])
        box = browser.wait_for_box(timeout=120)
        self.assertTrue(box['text'].startswith('20 個の画像をTessaro形式で保存しました。'), box['text'])
        frames = self.Zipped(browser, ZipName(20))
        self.assertEqual(list(frames), [SavedName(name[:-4]) for name in names])
        self.assertEqual({Fingerprint(frame) for frame in frames.values()}, {NativeFingerprint(BMP)})
        browser.press('OK')
        browser.wait_for_end()

    def test_closing_the_window_during_the_slide_ends_the_run_without_a_download(self):
        # A wide screen and the right side: a long way in, most of it on screen.
        browser = self.open(clock=(12, 10), width=3000, height=768)
        browser.drop([('picture.jpg', Picture(PHOTO))])
        browser.wait_for(lambda: [w for w in browser.windows() if not w['hidden'] and w['rect'][2] < 2900],
                         'the window on screen')
        browser.click('.kv-window .kv-close')
        browser.wait_for_end()
        samples = browser.shown_samples()
        screen = browser.viewport()
        self.assertNotEqual((samples[-1]['left'], samples[-1]['top']),
                            ((screen[0] - samples[-1]['width']) // 2, (screen[1] - samples[-1]['height']) // 2))
        time.sleep(0.3)
        self.assertEqual(os.listdir(self.downloads), [])


class LookTest(PageCase):
    def test_the_canvas_shows_the_frames_colours_as_saved(self):
        # A red/blue swap in the canvas would show every colour wrong while the download is right.
        browser = self.open(clock=(12, 30))
        browser.drop([('picture.jpg', Picture(JPEG))])
        browser.wait_for_box()
        saved = Image.open(io.BytesIO(browser.wait_for_download(SavedName('picture')))).convert('RGB')
        browser.script("document.querySelector('dialog.kv-box[open]').style.visibility = 'hidden'")
        client = browser.script('''
            const rect = document.querySelector('.kv-window canvas').getBoundingClientRect();
            return [rect.left, rect.top, rect.right, rect.bottom];''')
        shown = browser.device_pixels(client)
        self.assertEqual((len(shown[0]), len(shown)), saved.size)
        pixels = saved.load()
        difference = swapped = 0
        for y, row in enumerate(shown):
            for x, colour in enumerate(row):
                expected = pixels[x, y]
                difference += sum(abs(a - b) for a, b in zip(colour, expected))
                swapped += sum(abs(a - b) for a, b in zip(colour, expected[::-1]))
        count = 3 * saved.size[0] * saved.size[1]
        # The saved frame is a JPEG of the shown pixels: close, not equal.
        self.assertLess(difference / count, 6, 'mean difference per channel, swapped: %r' % (swapped / count))
        self.assertGreater(swapped / count, 3 * difference / count, 'the colours are swapped: %r' % (difference / count))
        browser.script("document.querySelector('dialog.kv-box[open]').style.visibility = ''")
        browser.press('OK')
        browser.wait_for_end()

    def test_with_reduced_motion_the_window_appears_at_its_place_and_saves_the_same_bytes(self):
        browser = self.open(clock=(12, 30))
        browser.cdp('Emulation.setEmulatedMedia', {'features': [{'name': 'prefers-reduced-motion', 'value': 'reduce'}]})
        browser.drop([('picture.jpg', Picture(JPEG))])
        browser.wait_for_box()
        places = {(sample['left'], sample['top']) for sample in browser.shown_samples()}
        screen = browser.viewport()
        sample = browser.shown_samples()[0]
        self.assertEqual(places, {((screen[0] - sample['width']) // 2, (screen[1] - sample['height']) // 2)})
        self.assertEqual(Fingerprint(browser.wait_for_download(SavedName('picture'))), NativeFingerprint(JPEG))
        browser.press('OK')
        browser.wait_for_end()

    def test_the_page_and_an_open_box_have_no_serious_accessibility_faults(self):
        if not SETTINGS.npm:
            self.skipTest('no npm packages (--npm, scripts/web-npm.sh)')
        with open(os.path.join(SETTINGS.npm, 'node_modules', 'axe-core', 'axe.min.js'), encoding='utf-8') as file:
            axe = file.read()
        browser = self.open()
        browser.wait_for(lambda: browser.script("return document.getElementById('loading').hidden"), 'the program')
        browser.script(axe)

        def Faults():
            return browser.driver.execute_async_script('''
                const done = arguments[arguments.length - 1];
                axe.run(document).then(result => done(result.violations
                    .filter(v => v.impact == 'serious' || v.impact == 'critical')
                    .map(v => v.id + ': ' + v.nodes.map(n => n.target.join(' ')).join(', '))));''')
        self.assertEqual(Faults(), [])
        self.assertEqual(browser.script("return document.querySelectorAll('h1').length"), 1)
        browser.drop([('notes.txt', b'text')])
        browser.wait_for_box()
        self.assertEqual(Faults(), [])
        browser.press('OK')
        browser.wait_for_end()


class StartTest(PageCase):
    quiet_console = False

    def test_a_start_the_browser_refuses_is_told_in_japanese(self):
        browser = self.open(before_page='''
            WebAssembly.instantiate = () => Promise.reject(new RangeError('WebAssembly.Memory(): could not allocate memory'));''')
        browser.drop([('picture.jpg', Picture(JPEG))])
        text = browser.wait_for(lambda: not browser.running() and browser.script(
            "return document.getElementById('status').textContent"), 'the failure told')
        self.assertTrue(text.startswith('Kelvane を起動できませんでした。'), text)

    def test_opened_from_disk_the_page_says_it_must_be_served(self):
        browser = self.open(url='file://' + os.path.join(SETTINGS.page, 'index.html'), wait=False)
        text = browser.wait_for(lambda: browser.script("return document.getElementById('status').textContent"),
                                'the advice')
        self.assertIn('ウェブサーバーから開いてください', text)
        self.assertIn('python3 -m http.server', text)


class PhoneTest(PageCase):
    viewport = dict(width=390, height=844, pixel_ratio=3, mobile=True)

    def test_on_a_phone_the_window_and_the_box_fit_and_work(self):
        browser = self.open(clock=(12, 0))
        browser.drop([('picture.jpg', Picture(LARGE))])
        box = browser.wait_for_box()
        self.screenshot(browser, 'phone-completion-box')
        width, height = browser.viewport()
        self.assertEqual((width, height), (390, 844))
        for rect in [box['rect']] + [w['rect'] for w in browser.windows()]:
            self.assertGreaterEqual(rect[0], 0, rect)
            self.assertGreaterEqual(rect[1], 0, rect)
            self.assertLessEqual(rect[2], width, rect)
            self.assertLessEqual(rect[3], height, rect)
        window = browser.windows()[0]['rect']
        self.assertLess(window[2] - window[0], 606, 'the window scaled down to fit')
        # The saved picture keeps its real pixels: the same bytes as at full size.
        self.assertEqual(Fingerprint(browser.wait_for_download(SavedName('picture'))), NativeFingerprint(LARGE))
        browser.press('OK')
        browser.wait_for_end()


def WriteProgressiveJpeg(path, side):
    """A progressive JPEG of side × side pixels (a smooth pattern, so that the file stays a few
    tens of megabytes), encoded by Debian's cjpeg from rows made on the fly."""
    with open(path, 'wb') as output:
        encoder = subprocess.Popen(['cjpeg', '-progressive', '-quality', '80'], stdin=subprocess.PIPE,
                                   stdout=output)
        encoder.stdin.write(b'P6\n%d %d\n255\n' % (side, side))
        row = bytes((x // 97 * 3 + channel * 60) & 255 for x in range(side) for channel in range(3))
        for y in range(side):
            encoder.stdin.write(row[(y // 131) * 3 % len(row):] + row[:(y // 131) * 3 % len(row)])
        encoder.stdin.close()
        if encoder.wait() != 0:
            raise RuntimeError('cjpeg failed')


class HugeTest(PageCase):
    def test_a_300_megapixel_progressive_jpeg_is_framed_and_downloaded(self):
        # Read in several scans, such a picture once needed its whole coefficient buffer (869 MiB),
        # past the page's memory ceiling; only the crop's rows are kept now.
        folder = tempfile.mkdtemp(prefix='kelvane-huge-')
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, 'huge.jpg')
        WriteProgressiveJpeg(path, 17320)
        browser = self.open(clock=(12, 0))
        browser.choose([path])
        box = browser.wait_for_box(timeout=240)
        self.assertSavedBox(box, '587 x 571 のTessaro形式で保存しました。')
        self.assertTrue(browser.wait_for_download(SavedName('huge'), timeout=60).startswith(b'\xff\xd8'))
        browser.press('OK')
        browser.wait_for_end()


class OfflineTest(PageCase):
    quiet_console = False

    def test_the_page_fetches_only_its_own_files_and_works_offline_once_loaded(self):
        browser = self.open()
        browser.script('return navigator.serviceWorker.ready')
        browser.wait_for(lambda: browser.script('return !!navigator.serviceWorker.controller')
                         or browser.driver.refresh(), 'the page to be kept')
        before = len(self.server.requests)
        dropped = time.monotonic()
        browser.drop([('picture.jpg', Picture(JPEG))])
        browser.wait_for_box()
        browser.press('OK')
        browser.wait_for_end()
        asked = [path for when, path, _ in self.server.requests[before:] if when >= dropped]
        self.assertEqual(asked, [], 'requests after the drop')
        own = {'/', '/index.html', '/kelvane-page.js', '/kelvane-page.css', '/kelvane.js', '/kelvane.wasm',
               '/ipagp.ttf', '/kelvane.png', '/kelvane-192.png', '/kelvane-512.png', '/kelvane-maskable.png',
               '/kelvane.webmanifest', '/kelvane-info.html', '/ipagp-copyright.txt', '/fflate.js',
               '/fflate-license.txt', '/heif-licences.txt', '/kelvane-sw.js'}
        self.assertLessEqual({path for _, path, _ in self.server.requests}, own)

        # The server is gone: the page comes from what it kept, and still frames and saves.
        self.server.stop()
        browser.driver.refresh()
        browser.wait_for(lambda: browser.script('return typeof KelvaneProgram == "function"'), 'the kept page')
        os.remove(os.path.join(self.downloads, SavedName('picture')))
        browser.drop([('picture.jpg', Picture(JPEG))])
        browser.wait_for_box()
        self.assertEqual(Fingerprint(browser.wait_for_download(SavedName('picture'))), NativeFingerprint(JPEG))
        browser.press('OK')
        browser.wait_for_end()


def Main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument('--page', required=True)
    parser.add_argument('--node-program')
    parser.add_argument('--screenshots')
    parser.add_argument('--npm', default=os.environ.get('KELVANE_WEB_NPM_PREFIX'))
    parser.add_argument('--engine', choices=['chromium', 'webkit'], default='chromium')
    known, rest = parser.parse_known_args()
    SETTINGS.engine = known.engine
    if known.engine == 'webkit':
        # MiniBrowser keeps its data under HOME: a HOME of the run's own, removed afterwards.
        home = tempfile.mkdtemp(prefix='kelvane-webkit-home-')
        os.environ['HOME'] = home
        import atexit
        atexit.register(shutil.rmtree, home, True)
    SETTINGS.npm = known.npm
    SETTINGS.page = os.path.abspath(known.page)
    SETTINGS.node_program = known.node_program and os.path.abspath(known.node_program)
    SETTINGS.screenshots = known.screenshots
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    Main()
