#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus. Horizontal wheel clicks (buttons 6 and 7) over
# a thread row only scroll: nothing is archived and no undo is offered. Then the pointer presses the
# row, holds it still a moment, moves onto one of the sidebar's spaces and lets go, as a person drags:
# the thread is added to the space, which then lists it.
# Usage: run_under_xvfb dbus-run-session -- check_thread_drag.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The first thread row on screen: its sentence and extents, tab-separated; empty before the list fills.
first_row() {
  tree | awk -F'\t' '$2 == "list item" && $3 ~ /, / { split($5, e, ","); if (e[4] >= 36) { print $3 "\t" $5; exit } }'
}
# The extents of the sidebar's button of a space.
space_button() { tree | awk -F'\t' -v name="$1" '$2 == "push button" && index($3, name ",") == 1 { print $5; exit }'; }
# Whether the window's undo action is enabled: "enabled" or "none".
undo_name() {
  local answer
  answer=$(gdbus call --session --dest app.velmo.Velmo --object-path /app/velmo/Velmo/window/1 \
    --method org.gtk.Actions.Describe undo 2>/dev/null) || { echo none; return; }
  [[ "$answer" == "((true,"* ]] || { echo none; return; }
  echo enabled
}
centre() { IFS=, read -r cx cy cw ch <<<"$1"; echo "$((cx + cw / 2)) $((cy + ch / 2))"; }

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
row=$(wait_output 80 first_row)
subject=${row%%$'\t'*}
extents=${row#*$'\t'}
expect "a thread row is shown" yes "$([[ -n "$row" ]] && echo yes || echo no)"
read -r rx ry <<<"$(centre "$extents")"

# Wheel clicks sideways never start a row swipe.
xdotool mousemove --window "$window" "$rx" "$ry"
sleep 0.3
xdotool click --repeat 8 --delay 40 7
sleep 0.3
xdotool click --repeat 8 --delay 40 6
sleep 2
expect "horizontal wheel clicks archive nothing" none "$(undo_name)"
expect "the row still shows its thread" "$subject" "$(first_row | cut -f1)"

# A press held still past the double-click time, a move in steps and a release carry the row onto
# a space, as a person drags. Each step waits for the application's loop to answer before the next,
# so that a busy machine cannot leave the drag behind every motion.
# The sidebar fills apart from the list.
space=$(wait_output 40 space_button "Taxes 2026")
expect "the space is shown" yes "$([[ -n "$space" ]] && echo yes || echo no)"
read -r sx sy <<<"$(centre "$space")"
settle() { undo_name >/dev/null; undo_name >/dev/null; }
xdotool mousemove --window "$window" "$rx" "$ry"
settle
xdotool mousedown 1
settle
sleep 0.6
for step in $(seq 1 12); do
  xdotool mousemove --window "$window" $((rx + (sx - rx) * step / 12)) $((ry + (sy - ry) * step / 12))
  settle
done
# A last nudge over the space, read once the drag surely runs.
xdotool mousemove --window "$window" $((sx + 2)) "$sy"
settle
xdotool mousemove --window "$window" "$sx" "$sy"
settle
xdotool mouseup 1
# The drop is done once the practice store holds the change; a click before could reach the drag.
dropped() { grep -c "holds 1 changed threads" "$home/stderr"; }
expect "the drop reaches the store" 1 "$(wait_for 1 dropped)"

# The space, once shown, lists the thread.
xdotool click 1
space_state() {
  "$reader" places "$pid" "Spaces and stacks" 20 |
    awk -F'\t' '$1 == "push button" && index($2, "Taxes 2026,") == 1 { print $3; exit }'
}
expect "the space is shown" selected "$(wait_for selected space_state)"
# The dropped row in the space's list, named by the start of its sentence (sender and subject).
listed() {
  tree | awk -F'\t' -v s="${subject:0:30}" '$2 == "list item" && index($3, s) == 1 { print "listed"; found = 1; exit } END { if (!found) print "none" }'
}
expect "the space lists the dropped thread" listed "$(wait_for listed listed)"

finish
