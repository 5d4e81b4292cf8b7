#!/usr/bin/env python3
"""Writes the browser build's service worker with the site's file list and a version hashed from their contents.

    write-service-worker.py TEMPLATE OUTPUT SITE_DIR FILE...

FILE names are relative to SITE_DIR. The template's line that begins with
"const SITE = " is replaced; everything else is copied as it is.
"""
import hashlib
import json
import os
import re
import sys


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    template, output, site = argv[1:4]
    files = sorted(set(argv[4:]))
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        # Name and length first, so moving bytes from one file to another
        # still changes the version.
        digest.update(f'{name}\0{len(data)}\0'.encode('utf-8'))
        digest.update(data)
    site_line = 'const SITE = ' + json.dumps(
        {'version': digest.hexdigest()[:20], 'files': files}) + ';  // written by the build'
    with open(template, encoding='utf-8') as f:
        text = f.read()
    text, count = re.subn(r'^const SITE = .*$', lambda _: site_line, text, count=1, flags=re.M)
    if count != 1:
        sys.stderr.write(f'write-service-worker: no "const SITE = " line in {template}\n')
        return 1
    tmp = output + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    os.replace(tmp, output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
