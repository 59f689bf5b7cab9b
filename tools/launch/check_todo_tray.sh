#!/usr/bin/env bash
# Starts the application at 1280 x 800 with the small scenario under the X server of run_under_xvfb
# and its session bus, and makes a to-do by keyboard as a person would: Ctrl+T shows Today and T
# opens the to-do tray, which a screen reader meets as a modal dialog "New to-do" with the focused
# field "Title" and the field "When"; "Call Bob" and Enter add it for today and select it, so the
# to-do selection bar shows: the group "Actions for the selected to-do" with Done and When heard
# with their keys. A click on Done offers the undo pill "Done", and Ctrl+Z takes the offer back.
# (The to-do list's own rows are not drawn by this window yet, so the row itself is not read.)
# T opens the same tray over the inbox, where the new to-do is added but, with no to-do place
# shown, not selected; so T is pressed only once Today's list is read, and the check reads that
# the tray stands over it before Enter. Tab and Shift+Tab go round the tray's stops, each holding
# the keyboard alone with the ring drawn along it, and the new
# to-do's row takes the keyboard; from a thread row, Ctrl+T puts it on Today's list. There, a Down
# in a new tray gives the row it reaches the keyboard, typing goes on in Title, and the space bar
# presses Today's row, reached again by Up.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_todo_tray.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/walk_steps.sh"

# The first dialog's name, "none" without one.
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
field_states() { "$reader" states "$pid" text "$1" 10; }
title_focused() { [[ " $(field_states Title) " == *" focused "* ]] && echo yes || echo no; }
has_when_field() { [[ "$(field_states When)" != none ]] && echo yes || echo no; }
# The group "Today" with a heading inside it, once Today's list is shown; "none" before.
list_heading() {
  names_tree | awk -F'\t' '
    $2 == "panel" && $3 == "Today" { depth = $1; inside = 1; next }
    inside && $1 <= depth { inside = 0 }
    inside && $2 == "heading" { print "heading"; found = 1; exit }
    END { if (!found) print "none" }'
}
# The to-do selection bar's buttons with their descriptions: "Done:Key D|When:Key W", or "none".
todo_bar() {
  names_tree | awk -F'\t' '
    $2 == "panel" && $3 == "Actions for the selected to-do" { depth = $1; inside = 1; next }
    inside && $1 <= depth { inside = 0 }
    inside && $2 == "push button" { shown = shown (shown == "" ? "" : "|") $3 ":" $4 }
    END { print (shown == "" ? "none" : shown) }'
}
# The extents of the bar's Done button.
done_extents() {
  tree | awk -F'\t' '
    $2 == "panel" && $3 == "Actions for the selected to-do" { depth = $1; inside = 1; next }
    inside && $1 <= depth { inside = 0 }
    inside && $2 == "push button" && $3 == "Done" { print $5; exit }'
}
# The undo pill of the to-do change: its label beside the push button "Undo".
pill() {
  names_tree | awk -F'\t' '
    $2 == "label" && $3 == "Done" { label = $3 }
    $2 == "push button" && $3 == "Undo" { button = $3 }
    END { if (label != "" && button != "") print label "|" button; else print "none" }'
}

start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"

# The window fills on its own time, and a Ctrl+T sent as the window first takes the keyboard can
# go unheard while the T after it is not: each key is pressed again until it shows its effect.
# Escape closes a tray a lone T opened over the inbox before Ctrl+T is tried again.
today=none
shown=none
for _ in $(seq 1 40); do
  if [[ "$(list_heading Today)" != heading ]]; then
    xdotool key ctrl+t
    for _ in $(seq 1 4); do
      today=$(list_heading Today)
      [[ "$today" == heading ]] && break
      sleep 0.25
    done
    [[ "$today" == heading ]] || { xdotool key Escape; continue; }
  fi
  xdotool key t
  for _ in $(seq 1 4); do
    shown=$(dialog)
    [[ "$shown" == "New to-do" ]] && break 2
    sleep 0.25
  done
  xdotool key Escape
done
expect "T in Today opens the tray for a new to-do" "New to-do" "$shown"
expect "the tray stands over Today's list" heading "$(list_heading Today)"
expect "the Title field has the keyboard" yes "$(wait_for yes title_focused)"
expect "the tray has the When field" yes "$(has_when_field)"
# Tab and Shift+Tab go round the tray's panel and its two fields, never to the window behind it,
# one node holding the keyboard with the ring at each stop.
focused() { "$reader" focused "$pid" 10 | cut -f1,2 | head -1; }
walk_round 6 "the to-do tray"
expect "Tab goes round When, the panel and Title" "$(printf 'text\tWhen\ndialog\tNew to-do\ntext\tTitle')" "$(cat "$home/round")"

xdotool type --delay 40 'Call Bob'
xdotool key Return
expect "Enter closed the tray" none "$(wait_for none dialog)"
on_new_row=$(printf 'push button\tTo-do, Call Bob, open')
expect "the keyboard is on the new to-do's row" "$on_new_row" "$(wait_for "$on_new_row" focused)"
expect "the to-do selection bar offers Done and When with their keys" "Done:Key D|When:Key W" "$(wait_for 'Done:Key D|When:Key W' todo_bar)"

extents=$(done_extents)
IFS=, read -r bx by bw bh <<<"${extents:-0,0,0,0}"
xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2))
sleep 0.3
xdotool click 1
expect "the undo pill offers the change" "Done|Undo" "$(wait_for 'Done|Undo' pill)"

xdotool key ctrl+z
expect "Ctrl+Z undoes the change and the pill goes" none "$(wait_for none pill)"

# From a thread row of the inbox, Ctrl+T puts the keyboard on Today's list, its selected to-do's
# row or its New to-do, not on the window's first control as the thread list goes.
on_todo_list() {
  local name
  name=$(focused | awk -F'\t' '$1 == "push button" { print $2 }')
  [[ "$name" == "To-do, "* || "$name" == "New to-do" ]] && echo yes || echo "no ($(focused))"
}
on_thread() { [[ "$(focused | cut -f1)" == "list item" ]] && echo yes || echo no; }
xdotool key ctrl+1
thread=no
for _ in $(seq 1 10); do
  xdotool key j
  thread=$(wait_long yes 8 on_thread)
  [[ "$thread" == yes ]] && break
done
expect "J puts the keyboard on a thread row" yes "$thread"
xdotool key ctrl+t
expect "Ctrl+T puts the keyboard on Today's list" yes "$(wait_for yes on_todo_list)"

# A Down in the tray puts the keyboard on the row it reaches, typing there goes on in Title, and
# the space bar presses the row the keyboard is on: Today's, reached again by Up. The
# pane's field is named Title too; the tray's is the one without a description.
in_title() { [[ "$(focused)" == "$(printf 'text\tTitle')" ]] && echo yes || echo "no ($(focused))"; }
on_option() { [[ "$(focused | cut -f1)" == "push button" && "$(dialog)" == "New to-do" ]] && echo yes || echo "no ($(focused))"; }
title_text() { "$reader" texts "$pid" 10 | awk -F'\t' '$1 == "text" && $2 == "Title" && $3 == "" { print $4; exit }'; }
xdotool key t
expect "T opens the tray again with the keyboard in Title" yes "$(wait_for yes in_title)"
xdotool type --delay 40 'Rent'
xdotool key Down
expect "Down puts the keyboard on the row it reaches" yes "$(wait_for yes on_option)"
xdotool type --delay 40 's'
expect "typing on the row goes on in Title" Rents "$(wait_for Rents title_text)"
expect "and Title has the keyboard back" yes "$(wait_for yes in_title)"
xdotool key Up
expect "Up puts the keyboard on Today's row" yes "$(wait_for yes on_option)"
xdotool key space
expect "the space bar on the row closes the tray" none "$(wait_for none dialog)"
on_rents=$(printf 'push button\tTo-do, Rents, open')
expect "and makes the to-do for today, which holds the keyboard" "$on_rents" "$(wait_for "$on_rents" focused)"

finish
