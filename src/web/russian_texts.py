#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the editor's built-in Russian texts as a language file (one text a
# line, by number, as assets/lang/en.dat), so that the page speaks Russian
# with exactly the window's words.
import glob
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
# The table's texts in slot order; an empty QString() holds its slot too.
table = messages[messages.index('texts_{'):messages.index('} {}')]
for slot, match in enumerate(re.finditer(r'QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)|QString\(\)', table)):
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1) or '')
    lines[slot] = unescape(''.join(parts))
captions = open(f'{root}/src/language/language_slots.cpp', encoding='utf-8').read()
for slot, text in re.findall(r'\{(\d+), \w+, "[^"]*", "((?:[^"\\]|\\.)*)"\}', captions):
    lines[int(slot)] = unescape(text)
# The texts of the window's commands that keep their Russian defaults in a
# struct of their own: `QString field = QStringLiteral("...")` in the struct,
# `{kSomeSlot, &T::field}` (or `Line(kSomeSlot)) { texts.field = ...`) in
# its FromLanguage, `inline constexpr int kSomeSlot = N;` in a header.
headers = {path: open(path, encoding='utf-8').read() for path in glob.glob(f'{root}/src/ui/*.h')}
sources = [open(path, encoding='utf-8').read() for path in glob.glob(f'{root}/src/ui/*.cpp')]
slots = {name: int(number) for text in headers.values()
         for name, number in re.findall(r'inline constexpr int (k\w+Slot) = (\d+);', text)}
for source in sources:
    for struct, body in re.findall(r'\n(\w+) \1::FromLanguage\([^)]*\) \{\n(.*?)\n\}\n', source, re.S):
        declaration = next((match.group(1) for text in headers.values()
                            for match in [re.search(rf'\nstruct {struct} \{{\n(.*?)\n\}};', text, re.S)]
                            if match), '')
        defaults = {field: unescape(''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', literal)))
                    for field, literal in re.findall(
                        r'QString (\w+) =\s*QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\);', declaration)}
        tokens = re.findall(r'\b(k\w+Slot)\b|(?:\btexts\.|&T::)(\w+)', body)
        for (slot, _), (_, field) in zip(tokens[0::2], tokens[1::2]):
            if slot in slots and field in defaults:
                lines.setdefault(slots[slot], defaults[field])
# Texts only the page shows, which the window's code therefore does not hold.
page_only = {
    137: 'Откройте MDB.DAT с карты памяти или перетащите его сюда',
}
for slot, text in page_only.items():
    lines.setdefault(slot, text)
count = max(lines) + 1
with open(out, 'w', encoding='utf-8') as file:
    for slot in range(count):
        file.write(lines.get(slot, '').replace('\n', '\\n') + '\n')
    file.write('#language: ru\n')
