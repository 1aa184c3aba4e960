#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the editor's built-in Russian texts as a language file (one text a
# line, by number, as assets/lang/en.dat), so that the page speaks Russian
# with exactly the window's words.
import re
import sys

root, out = sys.argv[1], sys.argv[2]


def unescape(literal):
    escapes = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', "'": "'"}
    return re.sub(r'\\(u[0-9a-fA-F]{4}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == 'u' and len(m.group(1)) == 5
                  else escapes.get(m.group(1), m.group(1)), literal)


lines = {}
messages = open(f'{root}/src/ui/message_table.cpp', encoding='utf-8').read()
for slot, match in enumerate(re.finditer(r'QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)', messages)):
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1))
    lines[slot] = unescape(''.join(parts))
captions = open(f'{root}/src/language/language_slots.cpp', encoding='utf-8').read()
for slot, text in re.findall(r'\{(\d+), \w+, "[^"]*", "((?:[^"\\]|\\.)*)"\}', captions):
    lines[int(slot)] = unescape(text)
count = max(lines) + 1
with open(out, 'w', encoding='utf-8') as file:
    for slot in range(count):
        file.write(lines.get(slot, '').replace('\n', '\\n') + '\n')
    file.write('#language: ru\n')
