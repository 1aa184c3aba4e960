#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the site as one self-contained tessellon.html that runs opened from
# disk (file://), where a page may fetch none of its neighbours: the styles
# and scripts inline, the module's code, the language files, the guides and
# the worker's scripts in `tessellonBundle`, which site.js reads, and the
# pictures as data: addresses. The page's modules (app/*.js) become one
# inline module script: each module once, after the modules it imports, with
# its relative imports and its `export` keywords taken out, so they must not
# define the same top-level name twice.
#
#   bundle_page.py SITE_DIR OUT_FILE
import base64
import json
import posixpath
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


IMPORT = re.compile(r'^import\s*\{([^}]*)\}\s*from\s*"(\./[\w./-]+\.js)";?[ \t]*\n', re.M)
DECLARED = re.compile(r'^(?:export\s+)?(?:async\s+)?(?:function\*?|const|let|var|class)\s+([\w$]+)', re.M)


def module_graph(entry):
    # The modules that `entry` reaches, each after the ones it imports (an
    # import cycle is cut where it closes: the modules call each other's
    # functions only once all of them have run).
    order, seen, code = [], set(), {}
    exported, declared, imported = {}, {}, []

    def visit(name):
        if name in seen:
            return
        seen.add(name)
        source = text(name)
        base = posixpath.dirname(name)
        for match in IMPORT.finditer(source):
            target = posixpath.normpath(posixpath.join(base, match.group(2)))
            names = [n.strip() for n in match.group(1).split(',') if n.strip()]
            if any(not re.fullmatch(r'[\w$]+', n) for n in names):
                sys.exit(f'{name}: the bundle takes only plain named imports: {match.group(0).strip()}')
            imported.append((name, target, names))
            visit(target)
        body = IMPORT.sub('', source)
        leftover = re.search(r'^\s*(?:import\b|export\s+(?!(?:async\s+)?(?:function|const|let|class)\b)).*|'
                             r'\bimport\s*\(.*', body, re.M)
        if leftover:
            sys.exit(f'{name}: an import or export the bundle cannot inline: {leftover.group(0).strip()}')
        if re.search(r'^(?:export\s+)?(?:const|let|var)\s*[\[{]', body, re.M):
            sys.exit(f'{name}: a top-level destructuring the bundle cannot check for doubled names')
        exported[name] = set(re.findall(r'^export\s+(?:async\s+)?(?:function\*?|const|let|class)\s+([\w$]+)', body,
                                        re.M))
        for top in DECLARED.findall(body):
            if top in declared:
                sys.exit(f'{top} is defined at the top of both {declared[top]} and {name}; '
                         'one module script could not hold them both')
            declared[top] = name
        code[name] = re.sub(r'^export\s+', '', body, flags=re.M)
        order.append(name)

    visit(entry)
    for name, target, names in imported:
        missing = [n for n in names if n not in exported[target]]
        if missing:
            sys.exit(f'{name} imports {", ".join(missing)} that {target} does not export')
    return '\n'.join(f'// {name}\n{code[name]}' for name in order)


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
page = page.replace('<link rel="stylesheet" href="style.css">', f'<style>\n{text("style.css")}\n</style>')
page = inline_pictures(page)
outside = re.search(r'(?:src|href)="(?!data:|#|https?:)(?![\w./-]+\.js")[^"]+"', page)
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
for entry in re.findall(r'<script type="module" src="([\w./-]+\.js)"></script>', page):
    page = page.replace(f'<script type="module" src="{entry}"></script>',
                        script(module_graph(entry), entry).replace('<script>', '<script type="module">', 1), 1)
out.write_text(page, encoding='utf-8')
