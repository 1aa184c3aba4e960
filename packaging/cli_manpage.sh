#!/bin/sh
# Usage: cli_manpage.sh TESSELLON_CLI TEMPLATE OUTPUT
# Fills the COMMANDS section of the manual page from `tessellon-cli --help`,
# so the page lists exactly the commands the program has.
set -eu
cli=$1 template=$2 output=$3
commands=$("$cli" --help | awk '
  # roff: a backslash is \e, a minus sign \-, and a line must not start with a dot.
  function roff(text) {
    gsub(/\\/, "\\e", text); gsub(/-/, "\\-", text); sub(/^[.'"'"']/, "\\\\&&", text)
    return text
  }
  /^  [^ -]/ {
    name = $1; usage = substr($0, length(name) + 4)
    printf ".TP\n\\fB%s\\fR %s\n", roff(name), roff(usage)
    command = 1; next
  }
  /^      / && command { sub(/^ +/, ""); print roff($0); next }
  { command = 0 }
')
[ -n "$commands" ] || { echo "cli_manpage.sh: no commands in $cli --help" >&2; exit 1; }
# Through the environment: awk -v would read the backslashes as escapes.
COMMANDS=$commands awk '$0 == "%COMMANDS%" { print ENVIRON["COMMANDS"]; next } { print }' \
  "$template" >"$output.tmp"
mv "$output.tmp" "$output"
