#!/usr/bin/env python3
"""Serves the browser build's site on this machine only, as a plain static host would.

    serve_site.py SITE_DIR [PORT]        (PORT 0 or absent: a free one)

Prints "serving http://127.0.0.1:PORT/" on one line once it listens. Like a
host set up with nginx's gzip_static and brotli_static: a file's `.br` or
`.gz` copy beside it (the build writes them) is sent when the browser accepts
that encoding, `Content-Encoding` and `Vary: Accept-Encoding` set; a file with
no copy is compressed with gzip as it is sent, unless it is an image. Every
answer carries an ETag and a Last-Modified, and a request that repeats either
is answered 304 with no body. HTTP/1.1 with keep-alive, answered by a thread
per connection.
"""
import email.utils
import gzip
import hashlib
import os
import sys
import threading
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.md': 'text/markdown; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.txt': 'text/plain; charset=utf-8',
}
# Already compressed: gzip would only add bytes.
NOT_COMPRESSED = {'.png', '.br', '.gz'}
# Encodings in the order they are preferred, with the suffix of their copies.
COPIES = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 excluded)."""
    codings = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        name = name.strip().lower()
        q = 1.0
        for p in params.split(';'):
            key, _, value = p.strip().partition('=')
            if key == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name)
    return codings


class Site:
    """What is sent for each file: its bytes in one encoding, and the validators."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self._gzipped = {}
        self._lock = threading.Lock()

    def path_of(self, url_path):
        path = unquote(urlsplit(url_path).path)
        if path.endswith('/'):
            path += 'index.html'
        full = os.path.realpath(os.path.join(self.root, path.lstrip('/')))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        return full if os.path.isfile(full) else None

    def body(self, full, codings):
        """(bytes, encoding or None, stat of the bytes' source) for a file."""
        ext = os.path.splitext(full)[1]
        for coding, suffix in COPIES:
            if coding in codings and os.path.isfile(full + suffix):
                copy = full + suffix
                with open(copy, 'rb') as f:
                    return f.read(), coding, os.stat(copy)
        st = os.stat(full)
        if 'gzip' in codings and ext not in NOT_COMPRESSED:
            key = (full, st.st_mtime_ns, st.st_size)
            with self._lock:
                data = self._gzipped.get(key)
            if data is None:
                with open(full, 'rb') as f:
                    data = gzip.compress(f.read(), compresslevel=6, mtime=0)
                with self._lock:
                    self._gzipped[key] = data
            return data, 'gzip', st
        with open(full, 'rb') as f:
            return f.read(), None, st


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'kettavo-site'
    sys_version = ''

    def log_message(self, fmt, *args):
        if os.environ.get('KETTAVO_SERVE_LOG'):
            super().log_message(fmt, *args)

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        site = self.server.site
        full = site.path_of(self.path)
        if full is None:
            self.send_error(HTTPStatus.NOT_FOUND)
            return
        data, coding, st = site.body(full, accepted(self.headers.get('Accept-Encoding')))
        etag = '"%s"' % hashlib.sha1(data).hexdigest()[:20]
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        match = self.headers.get('If-None-Match')
        since = self.headers.get('If-Modified-Since')
        fresh = False
        if match is not None:
            fresh = etag in [t.strip() for t in match.split(',')] or match.strip() == '*'
        elif since is not None:
            try:
                fresh = int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError):
                fresh = False
        self.send_response(HTTPStatus.NOT_MODIFIED if fresh else HTTPStatus.OK)
        ext = os.path.splitext(full)[1]
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        self.send_header('ETag', etag)
        self.send_header('Last-Modified', modified)
        if ext not in NOT_COMPRESSED:
            self.send_header('Vary', 'Accept-Encoding')
        if fresh:
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if coding:
            self.send_header('Content-Encoding', coding)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        if send_body:
            self.wfile.write(data)


def main(argv):
    if len(argv) not in (2, 3) or not os.path.isdir(argv[1]):
        sys.stderr.write(__doc__)
        return 2
    port = int(argv[2]) if len(argv) == 3 else 0
    # Loopback only: this is a developer's and a benchmark's server.
    server = ThreadingHTTPServer(('127.0.0.1', port), Handler)
    server.daemon_threads = True
    server.site = Site(argv[1])
    print(f'serving http://127.0.0.1:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
