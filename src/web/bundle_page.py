#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the site as one self-contained tessellon.html that runs opened from
# disk (file://), where a page may fetch none of its neighbours: the styles
# and scripts inline, the module's code, the language files, the guides and
# the worker's scripts in `tessellonBundle`, which site.js reads, and the
# pictures as data: addresses.
#
#   bundle_page.py SITE_DIR OUT_FILE
import base64
import json
import re
import sys
from pathlib import Path

site, out = Path(sys.argv[1]), Path(sys.argv[2])


def text(name):
    return (site / name).read_text(encoding='utf-8')


def data_url(name):
    kind = {'.png': 'image/png'}[Path(name).suffix]
    return f'data:{kind};base64,{base64.b64encode((site / name).read_bytes()).decode()}'


def inline_pictures(html):
    # Pictures of the site named by a relative address: icons/..., emblem.png.
    return re.sub(r'(src|href)="((?:icons/)?[\w.-]+\.png)"',
                  lambda m: f'{m.group(1)}="{data_url(m.group(2))}"' if (site / m.group(2)).is_file()
                  else m.group(0), html)


def script(source, name):
    # Inside a <script> element only "</script" would end it early.
    if re.search(r'</script', source, re.I):
        sys.exit(f'{name} holds "</script" and cannot be written inline')
    return f'<script>\n{source}\n</script>'


def as_js(value):
    return json.dumps(value, ensure_ascii=False).replace('</', '<\\/')


files = {f'texts/{path.name}': path.read_text(encoding='utf-8') for path in sorted((site / 'texts').glob('*.dat'))}
for guide in sorted(site.glob('guide*.html')):
    files[guide.name] = inline_pictures(guide.read_text(encoding='utf-8'))
worker = '\n'.join(text(name) for name in ('tessellon.js', 'decode.js', 'worker.js'))
bundle = {'wasm': base64.b64encode((site / 'tessellon.wasm').read_bytes()).decode(), 'files': files,
          'worker': worker}

page = text('index.html')
# No manifest or service worker without a server: the file is its own copy.
page = re.sub(r'<link rel="manifest"[^>]*>\n?', '', page)
for sheet in re.findall(r'<link rel="stylesheet" href="([\w.-]+\.css)">', page):
    page = page.replace(f'<link rel="stylesheet" href="{sheet}">', f'<style>\n{text(sheet)}\n</style>', 1)
page = inline_pictures(page)
outside = re.search(r'(?:src|href)="(?!data:|#|https?:)(?![\w.-]+\.js")[^"]+"', page)
if outside:
    sys.exit(f'index.html names a file that the bundle does not hold: {outside.group(0)}')
scripts = re.findall(r'<script src="([\w.-]+)"></script>', page)
if 'site.js' not in scripts:
    sys.exit('index.html does not load site.js, which reads the bundle')
first = True
for name in scripts:
    element = script(text(name), name)
    if first:
        element = script(f'window.tessellonBundle = {as_js(bundle)};', 'the bundle') + '\n' + element
        first = False
    page = page.replace(f'<script src="{name}"></script>', element, 1)
out.write_text(page, encoding='utf-8')
