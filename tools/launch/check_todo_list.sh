#!/usr/bin/env bash
# Starts the application at 1280 x 800 with the small scenario under the X server of run_under_xvfb
# and its session bus, and uses the to-do list as a person would: a click on the sidebar's "Today"
# shows the group "Today" with its heading; its "New to-do" button, described "Key T", opens the
# to-do tray, where "Call Bob" with the day "tomorrow" is added; a click on "To-dos" shows it as
# the button "To-do, Call Bob, Tomorrow, open"; a second to-do typed there after T lets J and K
# move the selected state between the two rows; a secondary click on a row lists its menu with the
# keys; and two thread rows dragged from the inbox onto "To-dos" add two rows.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_todo_list.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The extents of the first node of that role and name, or of a name that begins so.
extents_of() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { print $5; exit }'; }
extents_from() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && index($3, name) == 1 { print $5; exit }'; }
row_states() { "$reader" states "$pid" "push button" "$1" 10; }
selected_of() { [[ " $(row_states "$1") " == *" selected "* ]] && echo selected || echo no; }
todo_rows() { names_tree | awk -F'\t' '$2 == "push button" && index($3, "To-do, ") == 1' | grep -c .; }
menu_titles() { "$reader" menu "$pid" 20 | cut -f1 | paste -sd'|' -; }
# The first two thread rows' extents, one a line.
thread_rows() { tree | awk -F'\t' '$2 == "list item" && $3 ~ /, / { split($5, e, ","); if (e[4] >= 36) { print $5; if (++n == 2) exit } }'; }
centre() { IFS=, read -r cx cy cw ch <<<"$1"; echo "$((cx + cw / 2)) $((cy + ch / 2))"; }
has_node() { [[ -n "$(names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { print; exit }')" ]] && echo yes || echo no; }
# The group "Today" or "To-dos" with a heading inside it.
list_heading() {
  names_tree | awk -F'\t' -v want="$1" '
    $2 == "panel" && $3 == want { depth = $1; inside = 1; next }
    inside && $1 <= depth { inside = 0 }
    inside && $2 == "heading" { print "heading"; exit }'
}
new_todo() { names_tree | awk -F'\t' '$2 == "push button" && $3 == "New to-do" { print $3 ":" $4; exit }'; }
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }

start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"

expect "the sidebar offers Today" yes "$(wait_for yes has_node 'push button' Today)"
click_at "$(extents_of 'push button' Today)"
expect "a click on Today shows its list with a heading" heading "$(wait_for heading list_heading Today)"

click_at "$(extents_of 'push button' 'New to-do')"
expect "New to-do opens the tray" "New to-do" "$(wait_for 'New to-do' dialog)"
xdotool type --delay 40 'Call Bob'
xdotool key Tab
xdotool type --delay 40 'tomorrow'
xdotool key Return
expect "Enter closed the tray" none "$(wait_for none dialog)"

click_at "$(extents_from 'push button' 'To-dos')"
bob="To-do, Call Bob, Tomorrow, open"
expect "To-dos lists the new to-do" yes "$(wait_for yes has_node 'push button' "$bob")"
expect "its row is selected" selected "$(wait_for selected selected_of "$bob")"

xdotool key t
expect "T in To-dos opens the tray" "New to-do" "$(wait_for 'New to-do' dialog)"
xdotool type --delay 40 'Pay rent'
xdotool key Return
expect "Enter closed the tray again" none "$(wait_for none dialog)"
expect "both to-dos are listed" 2 "$(wait_for 2 todo_rows)"
rent=$(names_tree | awk -F'\t' '$2 == "push button" && index($3, "To-do, Pay rent") == 1 { print $3; exit }')
expect "the new to-do is selected" selected "$(wait_for selected selected_of "$rent")"
xdotool key j
expect "J selects the next row" selected "$(wait_for selected selected_of "$bob")"
expect "and leaves the one before" no "$(wait_for no selected_of "$rent")"
xdotool key k
expect "K selects the row before" selected "$(wait_for selected selected_of "$rent")"
# Read while the keyboard is on a row: the place's announcement rides on the focused control's
# description until the keyboard moves on, which is how a screen reader hears it.
expect "New to-do names its key" "New to-do:Key T" "$(wait_for 'New to-do:Key T' new_todo)"

IFS=, read -r bx by bw bh <<<"$(extents_of 'push button' "$bob")"
xdotool mousemove --window "$window" $((bx + bw / 2 + click_border)) $((by + bh / 2 + click_border)) click 3
# The reader writes each run of blanks in a name as one.
menu="Done D|When… W|Add a step Shift+T|Delete to-do Delete"
expect "a secondary click lists the row's menu" "$menu" "$(wait_for "$menu" menu_titles)"
xdotool key Escape
expect "Escape closes the menu" "" "$(wait_for '' menu_titles)"

# Two threads of the inbox, selected with Shift and dragged onto To-dos.
click_at "$(extents_from 'push button' 'Inbox')"
rows=$(wait_output 80 thread_rows)
first=$(sed -n 1p <<<"$rows")
second=$(sed -n 2p <<<"$rows")
expect "two thread rows are shown" yes "$([[ -n "$second" ]] && echo yes || echo no)"
click_at "$first"
sleep 1
# The open thread may move the rows: they are read again.
rows=$(wait_output 80 thread_rows)
first=$(sed -n 1p <<<"$rows")
second=$(sed -n 2p <<<"$rows")
read -r sx sy <<<"$(centre "$second")"
xdotool mousemove --window "$window" $((sx + click_border)) $((sy + click_border))
xdotool keydown shift click 1 keyup shift
sleep 0.5
# A plain press selects its row alone: the drag starts with Shift held on the second row, which
# keeps the range of both.
read -r rx ry <<<"$(centre "$second")"
read -r tx ty <<<"$(centre "$(extents_from 'push button' 'To-dos')")"
xdotool mousemove --window "$window" $((rx + click_border)) $((ry + click_border))
sleep 0.3
xdotool keydown shift mousedown 1
sleep 0.6
xdotool keyup shift
for step in $(seq 1 12); do
  xdotool mousemove --window "$window" $((rx + (tx - rx) * step / 12 + click_border)) $((ry + (ty - ry) * step / 12 + click_border))
  sleep 0.05
done
xdotool mousemove --window "$window" $((tx + 2 + click_border)) $((ty + click_border))
sleep 0.2
xdotool mousemove --window "$window" $((tx + click_border)) $((ty + click_border))
sleep 0.2
xdotool mouseup 1
sleep 0.5
click_at "$(extents_from 'push button' 'To-dos')"
expect "the two dropped threads are to-dos now" 4 "$(wait_for 4 todo_rows)"

finish
