#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, archives a thread by keyboard (J selects it,
# A archives it) and checks over AT-SPI that the undo pill at the foot of the list offers it back:
# the label "Archived" beside the push button "Undo" heard with "Control Z"; Ctrl+Z then undoes it
# and the pill goes. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_pills.sh path/to/velmo
set -uo pipefail
velmo=$1
here=$(cd "$(dirname "$0")" && pwd)
tree_tool="$here/../atspi/accessible_tree.py"
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export ASAN_OPTIONS=detect_leaks=0
failures=0
passes=0
pid=""
trap '[[ -n "$pid" ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$home"' EXIT

expect() {  # what, wanted, got
  if [[ "$2" == "$3" ]]; then passes=$((passes + 1)); else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}
tree() { /usr/bin/python3 "$tree_tool" "$pid" 20; }
# The undo pill's parts as the tree shows them: "label|button|description", or "none".
pill() {
  tree | awk -F'\t' '
    $2 == "label" && $3 == "Archived" { label = $3 }
    $2 == "push button" && $3 == "Undo" { button = $3; hint = $4 }
    END { if (label != "" && button != "") print label "|" button "|" hint; else print "none" }'
}
wait_pill() {  # wanted: polls up to 20 s
  local got
  for _ in $(seq 1 80); do
    got=$(pill)
    [[ "$got" == "$1" ]] && break
    sleep 0.25
  done
  echo "$got"
}

GTK_A11Y=atspi "$velmo" --window-size=1280x800 2>"$home/stderr" &
pid=$!
window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.25
done
[[ -n "$window" ]] || { echo "FAIL: no window"; cat "$home/stderr"; exit 1; }
xdotool windowfocus --sync "$window"
expect "no pill at first" none "$(pill)"

# The practice mailbox fills the list on its own time: J and A are pressed until an archive lands.
shown=none
for _ in $(seq 1 40); do
  xdotool key j
  xdotool key a
  for _ in $(seq 1 4); do
    shown=$(pill)
    [[ "$shown" != none ]] && break 2
    sleep 0.25
  done
done
expect "the undo pill of the archive" "Archived|Undo|Control Z" "$shown"

xdotool key ctrl+z
expect "Ctrl+Z undoes it and the pill goes" none "$(wait_pill none)"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]] || tail -20 "$home/stderr"
[[ $failures -eq 0 ]]
