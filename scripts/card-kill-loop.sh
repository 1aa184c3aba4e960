#!/usr/bin/env bash
# Kills card commands with SIGKILL at random moments and checks that the next
# run leaves the list and its ROM folder as a whole run or as no run would,
# byte for byte, pictures included.
#
#   scripts/card-kill-loop.sh CLI DIR fix|rename ROMS KILLS
#
# DIR is where the card is made (an ext4 folder, or a FAT image mounted with
# fusefat). fix: `check --fix --pictures` on ROMS ROM files named with
# accents, each with a picture, on an empty list. rename: `rename --rom-dir`
# of game 0 on a list of ROMS games. After each kill, the next run alternates
# between `check --fix --resume` (must end as the whole run) and
# `list --roll-back` (must end as no run, or as the whole run when the list
# had been saved already). Prints one line per kill and the totals.
# NAMES sets the stem of the fix's ROM names ("Café B" by default; fusefat
# takes ASCII names only, so "Cafe & B" there).
set -uo pipefail
cli=$(realpath "$1")
dir=$(realpath "$2")
mode=$3
roms=$4
kills=$5
work="$dir/kill-loop"
rm -rf "$work"
mkdir -p "$work/pics" "$work/template/roms"
cd "$work"

# Six distinct pictures, from the sample list the build makes.
examples="$(dirname "$cli")/../../examples/MDB.DAT"
for k in 0 1 2 3 4 5; do "$cli" get-picture "$examples" "$k" "pics/p$k.png" >/dev/null; done

listing() { (cd "$1" && ls -1 | LC_ALL=C sort); }
# A copy of a card folder, file by file: cp refuses files whose inode
# numbers move under it, as they do on fusefat.
copy_card() {
  rm -rf "$2" && mkdir -p "$2/roms"
  cat "$1/MDB.DAT" >"$2/MDB.DAT"
  (cd "$1/roms" && for f in *; do cat "$f" >"$2/roms/$f"; done)
}

case "$mode" in
  fix)
    "$cli" new template/MDB.DAT
    stem=${NAMES:-Café B}
    for i in $(seq 1 "$roms"); do
      : >"template/roms/$stem $i.bin"
      cp "pics/p$((i % 6)).png" "pics/$stem $i.png"
    done
    command=(check MDB.DAT roms --fix --pictures "$work/pics")
    ;;
  rename)
    names=()
    for i in $(seq 1 "$roms"); do names+=("Game $i"); done
    "$cli" new template/MDB.DAT
    printf '%s\0' "${names[@]}" | xargs -0 "$cli" add template/MDB.DAT >/dev/null
    for i in $(seq 1 "$roms"); do : >"template/roms/Game $i.bin"; done
    command=(rename MDB.DAT 0 "Game 1 Renamed" --rom-dir roms)
    ;;
  *)
    echo "mode is fix or rename" >&2
    exit 2
    ;;
esac

# The whole run, uninterrupted, and how long it takes.
copy_card template "$work/whole"
start=$(date +%s%N)
(cd whole && "$cli" "${command[@]}" >/dev/null) || { echo "the whole run failed" >&2; exit 1; }
took=$((($(date +%s%N) - start) / 1000000))
wholeRoms=$(listing whole/roms)
startRoms=$(listing template/roms)
echo "whole run: ${took} ms"

apart=0
lost=0
asWhole=0
asNone=0
for kill in $(seq 1 "$kills"); do
  copy_card template "$work/run"
  cd run
  "$cli" "${command[@]}" >/dev/null 2>&1 &
  pid=$!
  # Anywhere in the run, a little past its end included.
  sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN { printf "%.3f", t * 1.1 * r / 32768 / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  journal=$([ -e MDB.DAT.journal ] && echo yes || echo no)
  if ((kill % 2)); then
    next="resume"
    "$cli" check MDB.DAT roms --fix --pictures "$work/pics" --resume >/dev/null 2>&1
    if [ "$mode" = rename ]; then
      # The rename itself, run again, where no run happened.
      [ "$(listing roms)" = "$startRoms" ] && "$cli" "${command[@]}" >/dev/null 2>&1
    fi
  else
    next="roll-back"
    "$cli" list MDB.DAT --roll-back >/dev/null 2>&1
  fi
  nowRoms=$(listing roms)
  if cmp -s MDB.DAT ../whole/MDB.DAT && [ "$nowRoms" = "$wholeRoms" ]; then
    state=whole
    asWhole=$((asWhole + 1))
  elif cmp -s MDB.DAT ../template/MDB.DAT && [ "$nowRoms" = "$startRoms" ]; then
    state=none
    asNone=$((asNone + 1))
    [ "$next" = resume ] && state="none (resume must finish)" && apart=$((apart + 1))
  else
    state=APART
    apart=$((apart + 1))
  fi
  # Lost pictures: games of the whole run whose picture differs here.
  if [ "$state" != none ] && [ "$mode" = fix ]; then
    n=$("$cli" list MDB.DAT 2>/dev/null | wc -l)
    if [ "$n" -ne "$roms" ] || ! cmp -s MDB.DAT ../whole/MDB.DAT; then lost=$((lost + 1)); fi
  fi
  [ -e MDB.DAT.journal ] && state="$state, journal left"
  echo "kill $kill: journal $journal, $next: $state"
  cd ..
done
echo "kills: $kills; as the whole run: $asWhole; as no run: $asNone; apart: $apart; with pictures lost: $lost"
[ "$apart" -eq 0 ] && [ "$lost" -eq 0 ]
