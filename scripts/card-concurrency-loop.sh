#!/usr/bin/env bash
# Runs `check --fix` and `add` on one list at the same moment, again and
# again, and counts the rounds after which the list holds both changes: the
# game the fix adds for a new ROM file and the game `add` adds.
#
#   scripts/card-concurrency-loop.sh CLI DIR ROUNDS
set -uo pipefail
cli=$(realpath "$1")
dir=$(realpath "$2")
rounds=$3
work="$dir/concurrency-loop"
rm -rf "$work"
mkdir -p "$work/roms"
cd "$work"
"$cli" new MDB.DAT
# A list of some size, so that each save takes a while.
names=()
for i in $(seq 1 2000); do names+=("Game $i"); done
printf '%s\0' "${names[@]}" | xargs -0 "$cli" add MDB.DAT >/dev/null
for i in $(seq 1 2000); do : >"roms/Game $i.bin"; done

kept=0
for round in $(seq 1 "$rounds"); do
  : >"roms/Fix $round.bin"
  "$cli" check MDB.DAT roms --fix --no-backup >/dev/null 2>&1 &
  fix=$!
  "$cli" add MDB.DAT "Add $round" --no-backup >/dev/null 2>&1 &
  add=$!
  wait "$fix" "$add"
  listed=$("$cli" list MDB.DAT)
  if grep -qx "[0-9]*	Fix $round" <<<"$listed" && grep -qx "[0-9]*	Add $round" <<<"$listed"; then
    kept=$((kept + 1))
  else
    echo "round $round lost a change"
  fi
  # The added game has no ROM: give it one, so the next fix has only its own ROM to add.
  : >"roms/Add $round.bin"
done
echo "rounds: $rounds; both changes kept: $kept"
[ "$kept" -eq "$rounds" ]
