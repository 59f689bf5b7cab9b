#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and triages by keyboard as a person would:
# J selects a thread and A archives it, which the window's Undo action (exported on the session bus
# as the window's "undo") and its primary-menu item ("Undo Archive") then offer; Ctrl+Z undoes it,
# and the offer ends. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_keyboard.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# Whether the window's undo action is enabled: "true", "false", or "none" before it is exported.
undo_enabled() {
  local answer
  answer=$(gdbus call --session --dest app.velmo.Velmo --object-path /app/velmo/Velmo/window/1 \
    --method org.gtk.Actions.Describe undo 2>/dev/null) || { echo none; return; }
  [[ "$answer" == "((true,"* ]] && echo true || echo false
}
wait_undo() { wait_for "$1" undo_enabled; }  # wanted: polls up to 20 s

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "nothing to undo at first" false "$(wait_undo false)"

# The main menu button is found before the archive: the undo is offered only for the undo window,
# and a reading of the tree takes seconds on a busy machine.
button=$(tree | awk -F'\t' '$2 == "push button" && $4 == "Main menu" { print $5; exit }')

# The practice mailbox fills the list on its own time: J and A are pressed until an archive lands.
archived=false
for _ in $(seq 1 40); do
  xdotool key j
  xdotool key a
  for _ in $(seq 1 4); do
    [[ "$(undo_enabled)" == true ]] && { archived=true; break 2; }
    sleep 0.25
  done
done
expect "J and A archive a thread, with an undo offered" true "$archived"

# The primary menu names the action it would undo (the undo pill beside the list has a plain
# "Undo" button of its own).
if [[ -n "$button" ]]; then
  IFS=, read -r bx by bw bh <<<"$button"
  undo_item() { names_tree | awk -F'\t' '$3 ~ /^Undo / { print $3; found = 1; exit } END { if (!found) print "none" }'; }
  # A click a busy machine lost is given again, up to three times.
  item=none
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2)) click 1
    item=$(wait_for "Undo Archive" undo_item)
    [[ "$item" != none ]] && break
  done
  expect "the menu item" "Undo Archive" "$item"
  xdotool key Escape
else
  expect "the primary menu button" found none
fi

xdotool key ctrl+z
expect "Ctrl+Z undoes the archive" false "$(wait_undo false)"

finish
