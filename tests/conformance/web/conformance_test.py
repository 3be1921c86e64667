#!/usr/bin/python3
"""Runs the backend scenarios' browser program (index.html, web_conformance_tests.js) in Debian's headless
Chromium: serves its folder, opens the page, waits for GoogleTest's verdict in what the program
printed and prints it all. Exit status 0 when every test passed.
Usage: conformance_test.py FOLDER"""
import functools
import http.server
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

folder = sys.argv[1]
class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=folder))
threading.Thread(target=server.serve_forever, daemon=True).start()

options = webdriver.ChromeOptions()
options.binary_location = '/usr/bin/chromium'
for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                 '--no-first-run', '--window-size=1024,768'):
    options.add_argument(argument)
driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
try:
    driver.get('http://127.0.0.1:%d/index.html' % server.server_address[1])
    output = ''
    # A guard against a program that never ends, far beyond a normal run; not a timing check.
    deadline = time.monotonic() + 240
    while time.monotonic() < deadline:
        output = driver.execute_script('return window.testOutput;') or ''
        if '[  PASSED  ]' in output or '[  FAILED  ]' in output:
            time.sleep(0.5)
            output = driver.execute_script('return window.testOutput;')
            break
        time.sleep(0.2)
    print(output)
    passed = '[  PASSED  ]' in output and '[  FAILED  ]' not in output
    sys.exit(0 if passed else 1)
finally:
    driver.quit()
    server.shutdown()
