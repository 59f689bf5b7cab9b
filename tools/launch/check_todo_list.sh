#!/usr/bin/env bash
# Starts the application at 1280 x 800 with the small scenario under the X server of run_under_xvfb
# and its session bus, and uses the to-do list as a person would: a click on the sidebar's "Today"
# shows the group "Today" with its heading; its "New to-do" button, described "Key T", opens the
# to-do tray, where "Call Bob" with the day "tomorrow" is typed and Enter closes it.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_todo_list.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The extents of the first node of that role and name.
extents_of() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { print $5; exit }'; }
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
expect "New to-do names its key" "New to-do:Key T" "$(wait_for 'New to-do:Key T' new_todo)"

click_at "$(extents_of 'push button' 'New to-do')"
expect "New to-do opens the tray" "New to-do" "$(wait_for 'New to-do' dialog)"
xdotool type --delay 40 'Call Bob'
xdotool key Tab
xdotool type --delay 40 'tomorrow'
xdotool key Return
expect "Enter closed the tray" none "$(wait_for none dialog)"

finish
