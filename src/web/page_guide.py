#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the page's guides (guide.ru.html, guide.en.html) into the site. The
# sections that say the same for the browser as for the window are taken
# from the desktop guide, so that one text serves both:
#   <!-- desktop: 2. -->                       the section headed "2. ..."
#   <!-- desktop: 2. without: Some sentence --> the same without that sentence
#
#   page_guide.py SOURCE_ROOT SITE_DIR VERSION
import re
import sys
from pathlib import Path

root, site, version = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
desktop = (root / 'assets/help/guide.html').read_text(encoding='utf-8')
style = (root / 'src/web/guide/guide.css').read_text(encoding='utf-8')


def desktop_section(number, without):
    # From its heading up to the next heading of any level, or the end.
    match = re.search(rf'<h([23])>{re.escape(number)} .*?(?=<h[23]>|</body>)', desktop, re.S)
    if not match:
        sys.exit(f'the desktop guide has no section {number}')
    section = match.group(0).rstrip() + '\n'
    if without:
        sentence = re.compile(re.escape(without) + r'[^.]*\.\s*')
        if not sentence.search(section):
            sys.exit(f'section {number} of the desktop guide has no sentence "{without}"')
        section = sentence.sub('', section)
    return section


for language in ('ru', 'en'):
    page = (root / f'src/web/guide/guide.{language}.html').read_text(encoding='utf-8')
    page = re.sub(r'<!-- desktop: ([\d.]+)(?: without: (.*?))? -->\n',
                  lambda m: desktop_section(m.group(1), m.group(2)), page)
    page = page.replace('<link rel="stylesheet" href="guide.css">', f'<style>\n{style}</style>')
    page = page.replace('@TESSELLON_VERSION@', version)
    (site / f'guide.{language}.html').write_text(page, encoding='utf-8')
