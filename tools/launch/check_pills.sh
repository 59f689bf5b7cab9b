#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, archives a thread by keyboard (J selects it,
# A archives it) and checks over AT-SPI that the undo pill at the foot of the list offers it back:
# the label "Archived" beside the push button "Undo" heard with "Control Z"; Ctrl+Z then undoes it
# and the pill goes. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_pills.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The undo pill's parts as the tree shows them: "label|button|description", or "none".
pill() {
  names_tree | awk -F'\t' '
    $2 == "label" && $3 == "Archived" { label = $3 }
    $2 == "push button" && $3 == "Undo" { button = $3; hint = $4 }
    END { if (label != "" && button != "") print label "|" button "|" hint; else print "none" }'
}
wait_pill() { wait_for "$1" pill; }  # wanted: polls up to 20 s

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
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

finish
