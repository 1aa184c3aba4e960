#!/usr/bin/env bash
# The window saves an edit while `import-pictures` runs on the same list,
# again and again, started together with a random offset. Counts the rounds
# after which neither change is lost: the import's games are in the file,
# and the window's game is in the file too, or the window noticed the
# import's save, asked, and still holds its game unsaved (it never writes
# over that save unasked, nor claims "saved" without its game in the file).
#
#   scripts/window-concurrency-loop.sh BUILD DIR ROUNDS
#
# BUILD is the build folder (tests/ui/window_card_driver, the window driven
# with scripted answers, and src/cli/tessellon-cli); DIR a scratch folder.
set -uo pipefail
build=$(realpath "$1")
dir=$(realpath "$2")
rounds=$3
driver="$build/tests/ui/window_card_driver"
cli="$build/src/cli/tessellon-cli"
work="$dir/window-concurrency-loop"
rm -rf "$work"
mkdir -p "$work/home" "$work/art"
cd "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen

# A list of some size, so that each save takes a while.
"$cli" new MDB.DAT
names=()
for i in $(seq 1 2000); do names+=("Game $i"); done
printf '%s\0' "${names[@]}" | xargs -0 "$cli" add MDB.DAT >/dev/null
for k in 0 1 2 3 4 5; do "$cli" get-picture "$build/examples/MDB.DAT" "$k" "art/p$k.png" >/dev/null; done

inFile=0
asked=0
lost=0
for round in $(seq 1 "$rounds"); do
  rm -rf pics && mkdir pics
  for k in 0 1 2 3 4 5 6 7; do cp "art/p$((k % 6)).png" "pics/Imp $round $k.png"; done
  delay=$((RANDOM % 600))
  "$driver" save-edit MDB.DAT "Win $round" "$delay" >/dev/null 2>&1 &
  window=$!
  sleep "0.$((RANDOM % 4))"
  "$cli" import-pictures MDB.DAT pics --no-backup >/dev/null 2>&1 &
  import=$!
  wait "$window"
  saved=$?
  wait "$import"
  imported=$?
  listed=$("$cli" list MDB.DAT | cut -f2)
  theirs=$(grep -c "^Imp $round " <<<"$listed")
  ours=$(grep -cx "Win $round" <<<"$listed")
  if [ "$imported" -ne 0 ] || [ "$theirs" -ne 8 ]; then
    state="LOST the import's games (import exit $imported, $theirs of 8 in the file)"
    lost=$((lost + 1))
  elif [ "$saved" -eq 0 ] && [ "$ours" -eq 1 ]; then
    state="both in the file"
    inFile=$((inFile + 1))
  elif [ "$saved" -eq 3 ] && [ "$ours" -eq 0 ]; then
    state="the window asked and holds its game unsaved"
    asked=$((asked + 1))
  else
    state="LOST the window's game (window exit $saved, $ours in the file)"
    lost=$((lost + 1))
  fi
  echo "round $round (window saves after ${delay} ms): $state"
done
echo "rounds: $rounds; both in the file: $inFile; window asked, its game kept unsaved: $asked; lost: $lost"
[ "$lost" -eq 0 ]
