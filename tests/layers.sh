#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on an include that points up or across the layers of src/ (a back
# arrow), or on a Qt header below the picture files. $1 is the source root.
# Each folder lists the folders its files may include; its own is implied.
root=${1:-.}
status=0
check() {
  layer=$1
  allowed="$layer $2"
  for file in $(find "$root/src/$layer" -name '*.h' -o -name '*.cpp' | sort); do
    grep -n '^#include "[a-z_]*/' "$file" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/^[0-9]*:#include "\([a-z_]*\)\/.*/\1/')
      case " $allowed " in
        *" $target "*) ;;
        *) echo "${file#"$root"/}:${line%%:*}: src/$layer may not include $target/ (${line#*:})" ;;
      esac
    done
  done
}
qt_free() {
  for layer in "$@"; do
    grep -rn '^#include <Q' "$root/src/$layer" | sed "s|^$root/||;s|\$| (no Qt in src/$layer)|"
  done
}
findings=$(
  check container ""
  check picture "container"
  check picture_io "picture container"
  check batch "picture_io picture container"
  check editor "batch picture container"
  check language "editor batch picture container"
  check emblem ""
  check ui "language editor batch picture_io picture container emblem"
  check cli "language editor batch picture_io picture container"
  check web "language editor batch picture_io picture container emblem"
  qt_free container picture batch editor
)
if [ -n "$findings" ]; then
  printf '%s\n' "$findings"
  exit 1
fi
echo "every include of src/ points down its layers"
