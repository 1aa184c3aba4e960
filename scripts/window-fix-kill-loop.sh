#!/usr/bin/env bash
# Kills the window with SIGKILL at a random moment while it fixes a card
# (games made for ROM files, with their pictures, and the ROM files renamed
# to their games' names) and saves, then opens the list in the window again,
# answering its question about the stopped command with "finish" and "roll
# back" in turn, and checks that the list and its ROM folder are as a whole
# run or as no run left them, byte for byte, pictures included.
#
#   scripts/window-fix-kill-loop.sh BUILD DIR ROMS KILLS
#
# BUILD is the build folder (its tests/ui/window_card_driver, the window
# driven with scripted answers, and src/cli/tessellon-cli); DIR where the
# card is made (an ext4 folder, or a FAT image mounted with fusefat). NAMES
# sets the stem of the ROM names ("Café B" by default; fusefat takes ASCII
# names only, so "Cafe & B" there).
set -uo pipefail
build=$(realpath "$1")
dir=$(realpath "$2")
roms=$3
kills=$4
driver="$build/tests/ui/window_card_driver"
cli="$build/src/cli/tessellon-cli"
work="$dir/window-fix-kill-loop"
rm -rf "$work"
mkdir -p "$work/pics" "$work/template/roms" "$work/home"
cd "$work"
# The window keeps its settings and its history of saves here, not in the
# home of whoever runs the loop.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen

examples="$build/examples/MDB.DAT"
for k in 0 1 2 3 4 5; do "$cli" get-picture "$examples" "$k" "pics/p$k.png" >/dev/null; done
"$cli" new template/MDB.DAT
stem=${NAMES:-Café B}
for i in $(seq 1 "$roms"); do
  : >"template/roms/$stem $i.bin"
  cp "pics/p$((i % 6)).png" "pics/$stem $i.png"
done

listing() { (cd "$1" && ls -1 | LC_ALL=C sort); }
# File by file: cp refuses files whose inode numbers move under it, as they
# do on fusefat.
copy_card() {
  rm -rf "$2" && mkdir -p "$2/roms"
  cat "$1/MDB.DAT" >"$2/MDB.DAT"
  (cd "$1/roms" && for f in *; do cat "$f" >"$2/roms/$f"; done)
}

copy_card template "$work/whole"
start=$(date +%s%N)
(cd whole && "$driver" fix MDB.DAT roms "$work/pics" 2>/dev/null) ||
  { echo "the whole run failed" >&2; exit 1; }
took=$((($(date +%s%N) - start) / 1000000))
wholeRoms=$(listing whole/roms)
startRoms=$(listing template/roms)
[ "$("$cli" list whole/MDB.DAT | wc -l)" -eq "$roms" ] || { echo "the whole run made no games" >&2; exit 1; }
echo "whole run: ${took} ms"

apart=0
lost=0
asWhole=0
asNone=0
for kill in $(seq 1 "$kills"); do
  copy_card template "$work/run"
  cd run
  "$driver" fix MDB.DAT roms "$work/pics" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN { printf "%.3f", t * 1.1 * r / 32768 / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  journal=$([ -e MDB.DAT.journal ] && echo yes || echo no)
  if ((kill % 2)); then next=finish; else next=roll-back; fi
  settled=ok
  [ "$journal" = yes ] && { "$driver" open MDB.DAT "$next" >/dev/null 2>&1 || settled=failed; }
  nowRoms=$(listing roms)
  if cmp -s MDB.DAT ../whole/MDB.DAT && [ "$nowRoms" = "$wholeRoms" ]; then
    state=whole
    asWhole=$((asWhole + 1))
  elif cmp -s MDB.DAT ../template/MDB.DAT && [ "$nowRoms" = "$startRoms" ]; then
    state=none
    asNone=$((asNone + 1))
    if [ "$next" = finish ] && [ "$journal" = yes ]; then
      state="none (finish must end as the whole run)"
      apart=$((apart + 1))
    fi
  else
    state=APART
    apart=$((apart + 1))
    # What differs, for the one who looks into it.
    {
      echo "kill $kill: journal $journal, $next"
      ls -la
      cmp MDB.DAT ../whole/MDB.DAT
      cmp MDB.DAT ../template/MDB.DAT
      "$cli" list MDB.DAT | wc -l
      diff <(echo "$nowRoms") <(echo "$wholeRoms") | head -n 20
    } >"$work/apart-$kill.txt" 2>&1
  fi
  # Lost pictures: a list with games that is not the whole run's, byte for byte.
  if [ "$state" != none ] && ! cmp -s MDB.DAT ../whole/MDB.DAT; then lost=$((lost + 1)); fi
  [ -e MDB.DAT.journal ] && state="$state, journal left"
  echo "kill $kill: journal $journal, $next ($settled): $state"
  cd ..
done
echo "kills: $kills; as the whole run: $asWhole; as no run: $asNone; apart: $apart; with pictures lost: $lost"
[ "$apart" -eq 0 ] && [ "$lost" -eq 0 ]
