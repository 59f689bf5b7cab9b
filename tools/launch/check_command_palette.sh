#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox, with
# its several accounts) under the X server of run_under_xvfb and its session bus, and drives the
# command palette and the account quick switch with real keys, as a person with a screen reader
# would: Ctrl+K opens the modal dialog "Command palette" with its field and the list "Results",
# one row selected; typing "fyi" puts FYI first, Down and Up move the selected row, Return closes
# the palette and shows FYI; Escape closes it, and each time the keyboard is back on the list's row;
# Return on Go to Today puts it on the to-do list and Ctrl+1 back on the thread list; a click on the
# backdrop closes it and runs nothing;
# Ctrl+Tab held shows "Switch account", and letting go switches account. Every wait polls with a
# deadline.
# Usage: run_under_xvfb dbus-run-session -- check_command_palette.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

states() { "$reader" states "$pid" "$1" "$2" 20; }
has_node() {  # role, name: "yes" or "no"
  names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1; exit } END { print found ? "yes" : "no" }'
}
wait_node() { wait_for "$3" has_node "$1" "$2"; }  # role, name, wanted
# The rows of the results: each push button's name and selection ("selected" or "-"), one a line.
result_rows() { "$reader" places "$pid" "Results" 20 | awk -F'\t' '$1 == "push button" { print $2 "\t" $3 }'; }
first_row() { result_rows | head -1 | cut -f1; }
selected_row() { result_rows | awk -F'\t' '$2 == "selected" { print $1; exit }'; }
selected_count() { result_rows | awk -F'\t' '$2 == "selected"' | grep -c .; }
sidebar_selection() {  # name prefix: the selection field of that place in the sidebar
  "$reader" places "$pid" "Spaces and stacks" 20 |
    awk -F'\t' -v prefix="$1" '$1 == "push button" && index($2, prefix) == 1 { print $3; exit }'
}
open_palette() {
  local opened=no
  for _ in $(seq 1 10); do
    xdotool key ctrl+k
    [[ "$(wait_node dialog "Command palette" yes)" == yes ]] && { opened=yes; break; }
  done
  echo "$opened"
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "the practice accounts listed" yes "$(wait_node "push button" "Showing all accounts" yes)"

# The keyboard starts on a row of the list, and the palette gives it back there.
focused_role() { "$reader" focused "$pid" 10 | head -1 | cut -f1; }
on_list=no
for _ in $(seq 1 10); do
  xdotool key j
  on_list=$(wait_long "list item" 8 focused_role)
  [[ "$on_list" == "list item" ]] && break
done
expect "J puts the keyboard on a row of the list" "list item" "$on_list"
expect "Ctrl+K opens the palette" yes "$(open_palette)"
expect "the palette is modal" yes "$(states dialog "Command palette" | grep -qw modal && echo yes || echo no)"
field_focused() { states text "Space, account or command" | grep -qw focused && echo yes || echo no; }
expect "the field has the keyboard" yes "$(wait_for yes field_focused)"
expect "the results list" yes "$(wait_node list "Results" yes)"
expect "one row selected" 1 "$(wait_for 1 selected_count)"

xdotool type --delay 80 "fyi"
fyi_first() { first_row | grep -q '^FYI' && echo yes || echo no; }
expect "typing fyi puts FYI first" yes "$(wait_for yes fyi_first)"
first=$(selected_row)
expect "the first row is selected" yes "$([[ "$first" == FYI* ]] && echo yes || echo no)"
xdotool key Down
moved() { [[ "$(selected_row)" != "$first" && $(selected_count) -eq 1 ]] && echo yes || echo no; }
expect "Down selects the next row" yes "$(wait_for yes moved)"
xdotool key Up
back() { [[ "$(selected_row)" == "$first" ]] && echo yes || echo no; }
expect "Up selects the first row again" yes "$(wait_for yes back)"
xdotool key Return
expect "Return closes the palette" no "$(wait_node dialog "Command palette" no)"
expect "FYI is shown" selected "$(wait_for selected sidebar_selection "FYI")"
expect "the keyboard is back on a row of the list" "list item" "$(wait_for "list item" focused_role)"

expect "Ctrl+K opens it again" yes "$(open_palette)"
xdotool key Escape
expect "Escape closes it" no "$(wait_node dialog "Command palette" no)"
expect "and gives the keyboard back to the list" "list item" "$(wait_for "list item" focused_role)"
# A command that shows a to-do place gives the keyboard to its list, not to the window's first
# control as the thread list goes.
expect "Ctrl+K opens it for Today" yes "$(open_palette)"
xdotool type --delay 80 "today"
today_first() { first_row | grep -q '^Go to Today' && echo yes || echo "no ($(first_row))"; }
expect "typing today puts Go to Today first" yes "$(wait_for yes today_first)"
xdotool key Return
todo_list_focus() {
  local name
  name=$("$reader" focused "$pid" 10 | head -1 | awk -F'\t' '$1 == "push button" { print $2 }')
  [[ "$name" == "To-do, "* || "$name" == "New to-do" ]] && echo yes || echo no
}
expect "Return shows Today with the keyboard on its list" yes "$(wait_for yes todo_list_focus)"
xdotool key ctrl+1
expect "Ctrl+1 gives the keyboard back to the thread list" "list item" "$(wait_for "list item" focused_role)"

expect "and once more" yes "$(open_palette)"
# The backdrop: the window's bottom left, far from the panel.
xdotool mousemove --window "$window" 40 760 click 1
expect "a backdrop click closes it" no "$(wait_node dialog "Command palette" no)"
expect "and runs nothing" selected "$(sidebar_selection "FYI")"

# Held Ctrl with Tab twice shows the switch at once; letting go of Ctrl switches.
xdotool keydown ctrl key Tab key Tab
expect "Ctrl+Tab shows the quick switch" yes "$(wait_node dialog "Switch account" yes)"
expect "its accounts list" yes "$(wait_node list "Accounts" yes)"
xdotool keyup ctrl
expect "letting go closes it" no "$(wait_node dialog "Switch account" no)"
switched() { has_node "push button" "Showing all accounts"; }
expect "letting go switched account" no "$(wait_for no switched)"

[[ $failures -eq 0 ]] || tree | head -120
finish
