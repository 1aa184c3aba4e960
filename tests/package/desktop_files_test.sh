#!/usr/bin/env bash
# Usage: desktop_files_test.sh man|completion|metainfo BUILD_DIR SOURCE_DIR
# Checks the files the package adds for the desktop and the shell.
set -euo pipefail
export LC_ALL=C
what=$1 build=$2 source=$3
cli="$build/src/cli/tessellon-cli"
# The commands as the program lists them: lines "  NAME USAGE" of --help.
commands=$("$cli" --help | awk '/^  [^ -]/ { print $1 }')
[ -n "$commands" ] || { echo "no commands in tessellon-cli --help"; exit 1; }

case $what in
man)
  for page in "$build"/packaging/man/tessellon.1 "$build"/packaging/man/tessellon-cli.1; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    text=$(MANWIDTH=80 man -l "$page" 2>&1)
    grep -q '^NAME' <<<"$text" || { echo "$page does not read as a manual page"; exit 1; }
  done
  cli_page=$(MANWIDTH=200 man -l "$build/packaging/man/tessellon-cli.1")
  for command in $commands; do
    grep -qE "^ +$command " <<<"$cli_page" || { echo "tessellon-cli(1) lacks $command"; exit 1; }
  done
  ;;
completion)
  # Completes as bash would, with COMP_WORDS up to the word under the cursor.
  complete_words() {
    PATH="$(dirname "$cli"):$PATH" bash -c '
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      _tessellon_cli; printf "%s\n" "${COMPREPLY[@]}" | sort' \
      completion "$source/packaging/tessellon-cli.bash-completion" tessellon-cli "$@"
  }
  expected=$(printf '%s\n' $commands --help --version | sort)
  [ "$(complete_words "")" = "$expected" ] || {
    echo "commands completed: $(complete_words "")"; exit 1; }
  [ "$(complete_words im)" = "$(printf 'import-games\nimport-pictures\nimport-roms')" ]
  [ "$(complete_words add MDB.DAT Game --p)" = "--picture" ]
  [ "$(complete_words set-picture MDB.DAT 0 a.png --f)" = "$(printf -- '--fill\n--fit')" ]
  [ "$(complete_words export-html MDB.DAT --)" = "$(printf -- '--force\n--verbose')" ]
  # Arguments that are not options are files.
  [ "$(cd "$source" && complete_words list READ)" = "README.md" ]
  ;;
metainfo)
  appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml
  ;;
*)
  echo "unknown check $what"; exit 2 ;;
esac
echo "$what: ok"
