#!/usr/bin/env bash
# Kills the window with SIGKILL at a random moment while it renames a game
# with its ROM file (Apply with "and its ROM file" ticked) and saves, then
# settles the card with the command line and checks that the list and its
# ROM folder agree: the game carries its old name and its ROM file too, or
# both the new one.
#
#   scripts/window-kill-loop.sh BUILD DIR GAMES KILLS
#
# BUILD is the build folder (its src/ui/tessellon and src/cli/tessellon-cli);
# DIR a scratch folder. Runs its own Xvfb on a free display. The window's
# controls are found where it places them on a 1280 x 800 screen without a
# window manager.
set -uo pipefail
build=$(realpath "$1")
dir=$(realpath "$2")
games=$3
kills=$4
window="$build/src/ui/tessellon"
cli="$build/src/cli/tessellon-cli"
work="$dir/window-kill-loop"
rm -rf "$work"
mkdir -p "$work/template/roms" "$work/home/.config/tessellon"
cd "$work"

names=()
for i in $(seq 1 "$games"); do names+=("Game $i"); done
"$cli" new template/MDB.DAT
printf '%s\0' "${names[@]}" | xargs -0 "$cli" add template/MDB.DAT >/dev/null
for i in $(seq 1 "$games"); do : >"template/roms/Game $i.bin"; done

exec 3> >(cat >"$work/display")
Xvfb -displayfd 3 -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

agree=0
apart=0
asWhole=0
asNone=0
for kill in $(seq 1 "$kills"); do
  rm -rf run && cp -r template run
  # The ROM folder remembered for this list, as the check leaves it.
  key=$(printf '%s' "$work/run/MDB.DAT" | base64 -w0 | tr '+/' '-_' | tr -d '=')
  printf '[romFolders]\n%s=%s\n' "$key" "$work/run/roms" >home/.config/tessellon/Tessellon.conf
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" "$window" "$work/run/MDB.DAT" \
    >/dev/null 2>&1 &
  pid=$!
  sleep 2.5
  xdotool mousemove 875 286 click 1          # and its ROM file
  xdotool mousemove 835 313 click 1 key ctrl+a  # the name box
  xdotool type "Game 1 Renamed"
  # Apply (the ROM file is renamed), then Save; killed anywhere in them.
  xdotool key Return mousemove 400 450 click 1 key ctrl+s &
  keys=$!
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.8 * r / 32768 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" "$keys" 2>/dev/null
  journal=$([ -e run/MDB.DAT.journal ] && echo yes || echo no)
  if ((kill % 2)); then next=--resume; else next=--roll-back; fi
  (cd run && "$cli" list MDB.DAT "$next" >/dev/null 2>&1)
  first=$(cd run && "$cli" list MDB.DAT 2>/dev/null | head -n 1 | cut -f2)
  if (cd run && "$cli" check MDB.DAT roms >/dev/null 2>&1); then
    agree=$((agree + 1))
    state="agree"
  else
    apart=$((apart + 1))
    state="APART"
  fi
  case "$first" in
    "Game 1 Renamed") asWhole=$((asWhole + 1)) ;;
    "Game 1") asNone=$((asNone + 1)) ;;
  esac
  echo "kill $kill: journal $journal, $next: $state, game 0 is \"$first\""
done
echo "kills: $kills; list and card agree: $agree; apart: $apart; renamed: $asWhole; as before: $asNone"
[ "$apart" -eq 0 ]
