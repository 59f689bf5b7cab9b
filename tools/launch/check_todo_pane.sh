#!/usr/bin/env bash
# Starts the application at 1280 x 800 with the small scenario under the X server of run_under_xvfb
# and its session bus, and edits a to-do in the to-do pane as a person would: two to-dos typed in
# To-dos ("Call Bob", then "Pay rent", which stays selected); Return gives the pane the keyboard and
# R puts it in the field "Title"; a new title and Return rename the list's row and offer the undo
# pill "Renamed"; Shift+T puts the keyboard in the field "New step", where "Buy milk", Return,
# "Eggs", Return and Return leave two step rows; a drag of "Eggs" onto "Buy milk" puts it first;
# and Escape gives the keyboard back to the list, where J moves the selection to the other row.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_todo_pane.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
extents_from() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && index($3, name) == 1 { print $5; exit }'; }
# The extents of the first node of any role with that name.
extents_named() { tree | awk -F'\t' -v name="$1" '$3 == name { print $5; exit }'; }
has_named() { [[ -n "$(names_tree | awk -F'\t' -v name="$1" '$3 == name { print; exit }')" ]] && echo yes || echo no; }
# Whether the first node of any role with that name holds the keyboard.
focused_named() {
  local role
  role=$(names_tree | awk -F'\t' -v name="$1" '$3 == name { print $2; exit }')
  [[ -n "$role" && " $("$reader" states "$pid" "$role" "$1" 10) " == *" focused "* ]] && echo yes || echo no
}
row_selected() { [[ " $("$reader" states "$pid" "push button" "$1" 10) " == *" selected "* ]] && echo selected || echo no; }
# The pane's step rows in order, "Buy milk|Eggs", from their fields' names.
step_rows() {
  names_tree | awk -F'\t' 'index($3, "Step, ") == 1 { sub(/^Step, /, "", $3); sub(/, (open|done)$/, "", $3); shown = shown (shown == "" ? "" : "|") $3 }
    END { print (shown == "" ? "none" : shown) }'
}
pill() {
  names_tree | awk -F'\t' '
    $2 == "label" && $3 == "Renamed" { label = $3 }
    $2 == "push button" && $3 == "Undo" { button = $3 }
    END { if (label != "" && button != "") print label "|" button; else print "none" }'
}
# A todo typed into the tray that T opens in To-dos.
type_todo() {
  local shown=none
  for _ in $(seq 1 20); do
    xdotool key t
    shown=$(wait_output 8 dialog)
    [[ "$shown" == "New to-do" ]] && break
    xdotool key Escape
  done
  expect "T opens the tray for \"$1\"" "New to-do" "$shown"
  xdotool type --delay 40 "$1"
  xdotool key Return
  expect "Enter closed the tray" none "$(wait_for none dialog)"
}
# Presses a step row's field's trailing padding and drags it onto the middle of another.
drag_step() {  # from extents, to extents
  local fx fy fw fh tx ty tw th
  IFS=, read -r fx fy fw fh <<<"$1"
  IFS=, read -r tx ty tw th <<<"$2"
  xdotool mousemove --window "$window" $((fx + fw + 3)) $((fy + fh / 2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for k in $(seq 1 10); do
    xdotool mousemove --window "$window" $((fx + fw + 3 + (tx + tw / 2 - fx - fw - 3) * k / 10)) \
      $((fy + fh / 2 + (ty + th / 2 - fy - fh / 2) * k / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
}

start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"

expect "the sidebar offers To-dos" yes "$(wait_for yes has_named 'To-dos')"
click_at "$(extents_from 'push button' 'To-dos')"
type_todo "Call Bob"
type_todo "Pay rent"
expect "the new to-do's row is selected" selected "$(wait_for selected row_selected 'To-do, Pay rent, open')"

xdotool key Return
xdotool key r
expect "Return gives the pane the keyboard and R the field Title" yes "$(wait_for yes focused_named Title)"
xdotool key ctrl+a
xdotool type --delay 40 'Pay the rent'
xdotool key Return
expect "Return renames the list's row" yes "$(wait_for yes has_named 'To-do, Pay the rent, open')"
expect "the undo pill offers the rename" "Renamed|Undo" "$(wait_for 'Renamed|Undo' pill)"

xdotool key shift+t
expect "Shift+T puts the keyboard in New step" yes "$(wait_for yes focused_named 'New step')"
xdotool type --delay 40 'Buy milk'
xdotool key Return
expect "the first step is added" "Buy milk" "$(wait_for 'Buy milk' step_rows)"
xdotool type --delay 40 'Eggs'
xdotool key Return
xdotool key Return
expect "two step rows, the new-step field closed" "Buy milk|Eggs" "$(wait_for 'Buy milk|Eggs' step_rows)"
expect "the field closed" no "$(wait_for no has_named 'New step')"

# The rows slide into their places before the drag reads where they stand.
sleep 0.5
drag_step "$(extents_named 'Step, Eggs, open')" "$(extents_named 'Step, Buy milk, open')"
expect "a drag of Eggs onto Buy milk puts it first" "Eggs|Buy milk" "$(wait_for 'Eggs|Buy milk' step_rows)"

# The drag's click left the keyboard where it was; R and Escape leave any field, Escape the pane.
xdotool key Escape
xdotool key Escape
xdotool key j
xdotool key k
xdotool key k
expect "Escape gives the keyboard back to the list" selected "$(wait_for selected row_selected 'To-do, Call Bob, open')"

finish
