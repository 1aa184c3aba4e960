#!/usr/bin/env bash
# Puts the licence line first in every C++ file of the project that lacks it.
# Run from the project folder; running it again changes nothing.
set -euo pipefail
line='// SPDX-License-Identifier: GPL-3.0-or-later'
find src tests bench fuzz assets/tools examples -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.cc' \) -print0 |
  while IFS= read -r -d '' file; do
    if [ "$(head -n 1 "$file")" != "$line" ]; then
      { printf '%s\n' "$line"; cat "$file"; } >"$file.spdx" && mv "$file.spdx" "$file"
    fi
  done
