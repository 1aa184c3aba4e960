#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the program named by $1 loads a Qt library, directly or through
# another library. Skipped (77) where ldd cannot say what a program loads.
binary=$1
if ! command -v ldd >/dev/null 2>&1; then
  echo "no ldd on this system"
  exit 77
fi
if ! libraries=$(ldd "$binary" 2>&1); then
  echo "ldd cannot list what $binary loads: $libraries"
  exit 77
fi
qt=$(printf '%s\n' "$libraries" | grep 'libQt')
if [ -n "$qt" ]; then
  echo "$binary loads Qt:"
  printf '%s\n' "$qt"
  exit 1
fi
echo "$binary loads $(printf '%s\n' "$libraries" | wc -l) libraries, none of them Qt's"
