#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and snoozes and files threads by keyboard as a
# person would: J selects a thread and S opens the snooze tray, which a screen reader meets as a
# modal dialog "Snooze" with the focused field "Snooze until"; "tomorrow 9am" and Enter snooze the
# thread, the tray closes and the window's Undo action (exported on the session bus as "undo")
# offers the snooze. Then J and the space bar open the add-to-space tray for the next thread, whose
# "Always for this sender" switch is turned on and off again through AT-SPI's Action interface, as a
# screen reader turns it, and "1" adds the thread to the first space, which the Undo action then
# offers. Tab and Shift+Tab go round each tray's own stops and never reach the window behind it,
# one node holding the keyboard with the ring drawn along it at each stop; a snooze row reached by
# Down holds the keyboard with the ring, and Return on it snoozes.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_triage_trays.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/walk_steps.sh"

# The first dialog's name, "none" without one.
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
wait_dialog() { wait_for "$1" dialog; }  # wanted: polls up to 20 s
# The states of the first text field with that name.
field_states() { "$reader" states "$pid" text "$1" 10; }
# The name of the action the window's undo would undo: "Undo Snooze", "none" while there is none.
undo_name() {
  local answer
  answer=$(gdbus call --session --dest app.velmo.Velmo --object-path /app/velmo/Velmo/window/1 \
    --method org.gtk.Actions.Describe undo 2>/dev/null) || { echo none; return; }
  [[ "$answer" == "((true,"* ]] || { echo none; return; }
  echo enabled
}
# The primary menu's undo item, read by opening the menu: "Undo Snooze", "none" without one.
# The menu button is found once, before any undo: an undo is offered for ten seconds only, and a
# reading of the tree takes seconds on a busy machine, so the menu is read for 5 s at most.
menu_button=""
undo_item() {
  local item=none deadline=$((SECONDS + 5))
  [[ -n "$menu_button" ]] || { echo "no menu"; return; }
  IFS=, read -r bx by bw bh <<<"$menu_button"
  # The pointer rests on the button before it presses, as a person's would.
  xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2))
  sleep 0.3
  xdotool click 1
  while [[ $SECONDS -lt $deadline ]]; do
    # The undo pill beside the list has a plain "Undo" button of its own.
    item=$(names_tree | awk -F'\t' '$3 ~ /^Undo / { print $3; exit }')
    [[ -n "$item" ]] && break
    item=none
    sleep 0.25
  done
  xdotool key Escape
  echo "$item"
}
wait_undo() { wait_for "$1" undo_name; }
# The menu's undo item once it starts with the wanted words, tried again until ten seconds after
# the undo was offered (at $2 of the clock), when it lapses; prints the last item read.
undo_item_within() {  # wanted prefix, offered at
  local item=none
  while [[ $SECONDS -lt $(($2 + 10)) ]]; do
    item=$(undo_item)
    [[ "$item" == "$1"* ]] && break
    sleep 0.25
  done
  echo "$item"
}
# The main menu button's extents, once the window shows it (up to 20 s).
menu_extents() { tree | awk -F'\t' '$2 == "push button" && $4 == "Main menu" { print $5; found = 1; exit } END { if (!found) print "" }'; }
wait_for_menu_button() {
  local got="" deadline=$((SECONDS + 20))
  while [[ -z "$got" && $SECONDS -lt $deadline ]]; do got=$(menu_extents); [[ -n "$got" ]] || sleep 0.25; done
  echo "$got"
}  # wanted: polls up to 20 s

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
menu_button=$(wait_for_menu_button)

# The practice mailbox fills the list on its own time: J and S are pressed until the tray opens.
shown=none
for _ in $(seq 1 40); do
  xdotool key j
  xdotool key s
  for _ in $(seq 1 4); do
    shown=$(dialog)
    [[ "$shown" == Snooze ]] && break 2
    sleep 0.25
  done
  xdotool key Escape
done
expect "S opens the snooze tray" Snooze "$shown"
# The tray takes the keyboard once it is laid out, after it shows.
field_focused() { [[ " $(field_states 'Snooze until') " == *" focused "* ]] && echo yes || echo no; }
expect "the snooze field has the keyboard" yes "$(wait_for yes field_focused)"
# Tab and Shift+Tab go round the tray's own stops, its field and the panel, while it stays open:
# the window behind it (the title bar's Main menu first) is never reached. At each stop one node
# holds the keyboard and the ring is drawn along it.
focused() { "$reader" focused "$pid" 10 | cut -f1,2 | head -1; }
walk_round 6 "the snooze tray"
expect "Tab goes round the snooze tray's panel and field" "$(printf 'dialog\tSnooze\ntext\tSnooze until')" "$(cat "$home/round")"
expect "the tray stayed open" Snooze "$(dialog)"

xdotool type --delay 40 'tomorrow 9am'
xdotool key Return
offered_at=$SECONDS
expect "the snooze is offered for undo" enabled "$(wait_undo enabled)"
# The menu is opened once the modal tray has gone: a click while it still closes goes to it.
expect "Enter snoozed and closed the tray" none "$(wait_dialog none)"
expect "the undo names the snooze" "Undo Snooze" "$(undo_item_within "Undo Snooze" "$offered_at")"

# The next thread goes to the first space.
xdotool key j
xdotool key space
shown=$(wait_dialog "Add to a space")
expect "the space bar opens the add-to-space tray" "Add to a space" "$shown"
# The panel is the tray's only stop: Tab keeps the keyboard on it.
xdotool key Tab Tab
on_space_panel=$(printf 'dialog\tAdd to a space')
expect "Tab keeps the keyboard on the add-to-space tray" "$on_space_panel" "$(wait_for "$on_space_panel" focused)"
expect "the ring at the add-to-space tray's panel" drawn "$(ring_follows "$(holder | cut -f3)" "")"
IFS=$'\t' read -r sender_role sender_name < <(names_tree | awk -F'\t' '$3 ~ /^Always for this sender, / { print $2 "\t" $3; exit }')
expect "the tray shows the sender switch" yes "$([[ -n "${sender_name:-}" ]] && echo yes || echo no)"
sender_switch() {
  local states
  states=$("$reader" states "$pid" "$sender_role" "$sender_name" 10)
  [[ "$states" == none ]] && { echo none; return; }
  [[ " $states " == *" checked "* ]] && echo on || echo off
}
flip_sender() { "$reader" action "$pid" "$sender_role" "$sender_name" switch.toggle 10; }
expect "the sender switch starts off" off "$(sender_switch)"
expect "the switch offers its toggle action" done "$(flip_sender)"
expect "the action turns the switch on" on "$(wait_for on sender_switch)"
expect "the action runs again" done "$(flip_sender)"
expect "and turns the switch off" off "$(wait_for off sender_switch)"
# The addition's undo is read as soon as the tray has gone, as the snooze's was: it lasts ten
# seconds, so the menu is tried again only within them. (A click while the tray still closes goes
# to the tray, and the undo's ten seconds were then spent on readings of a menu never opened.)
xdotool key 1
offered_at=$SECONDS
expect "the addition is offered for undo" enabled "$(wait_undo enabled)"
expect "1 adds the thread and closes the tray" none "$(wait_dialog none)"
added=$(undo_item_within "Undo Add" "$offered_at")
expect "the undo offers the addition within its ten seconds" yes "$([[ "$added" == "Undo Add"* ]] && echo yes || echo "no ($added, after $((SECONDS - offered_at)) s)")"

# A row the keyboard steps to holds the keyboard with the ring, and Return on it snoozes by it.
expect "the addition's undo lapses" none "$(wait_undo none)"
shown=none
for _ in $(seq 1 10); do
  xdotool key j
  xdotool key s
  shown=$(wait_dialog Snooze)
  [[ "$shown" == Snooze ]] && break
  xdotool key Escape
done
expect "S opens the snooze tray again" Snooze "$shown"
expect "its field has the keyboard" yes "$(wait_for yes field_focused)"
field=$(holder)
xdotool key Down
row=$(holder_after "$field")
expect "Down puts the keyboard on the next row" "push button" "${row%%$'\t'*}"
expect "the ring at the row" drawn "$(ring_follows "${row##*$'\t'}" "")"
xdotool key Return
expect "Return on the row snoozes and closes the tray" none "$(wait_dialog none)"
expect "the row's snooze is offered for undo" enabled "$(wait_undo enabled)"

finish
