#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home and a generated store whose spaces can be
# edited (the practice mailbox makes none), under the X server of run_under_xvfb and its session
# bus, and makes a space as a person with a screen reader would: "New space" in the sidebar opens
# the modal dialog "New space" with the field "Name" holding the keyboard; typing "Clients", Tab to
# the field "New rule", "domain example.com" and Enter lists the rule; Enter again makes the space,
# the tray closes and the sidebar lists "Clients". Ctrl+Z then takes the new space away and
# Ctrl+Shift+Z brings it back, as the window's undo and redo. Closed by Save or Escape after a click
# opened it, the editor leaves the window's ring on what then holds the keyboard, read from the
# screen's pixels. Then by the keyboard alone: Tab reaches New space and Space opens the editor,
# Tab and Shift+Tab go round its own controls (one node holding the keyboard, ringed, at each
# stop), Return and Space on Cancel close it with nothing made, and Space on Make space makes the
# space. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_space_editor.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/walk_steps.sh"

states() { "$reader" states "$pid" "$1" "$2" 20; }
buttons() { "$reader" places "$pid" "Spaces and stacks" 20 | awk -F'\t' '$1 == "push button"'; }
has_node() {  # role, name: "yes" or "no"
  names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1; exit } END { print found ? "yes" : "no" }'
}
wait_node() { wait_for "$3" has_node "$1" "$2"; }  # role, name, wanted: polls up to 20 s
focused() {  # role, name: "yes" once the node holds the keyboard, polling up to 10 s
  for _ in $(seq 1 40); do
    states "$1" "$2" | grep -qw focused && { echo yes; return; }
    sleep 0.25
  done
  echo no
}
is_listed() {  # name: "yes" or "no"
  buttons | cut -f2 | grep -qE "^$1(, |$)" && echo yes || echo no
}
space_listed() { wait_for "${2:-yes}" is_listed "$1"; }  # name, wanted: polls up to 20 s
# "yes" once the widget holding the keyboard is drawn with the window's ring: the screen's pixels
# over its extents hold the ring's blue, which no row, header or button shows without it.
ring_on_focus() {
  local at shot blue
  at=$(focused_node | cut -f3)
  [[ "$at" =~ ^[0-9]+,[0-9]+,[0-9]+,[0-9]+$ ]] || { echo "no (keyboard on '$(focused_node)')"; return; }
  IFS=, read -r x y width height <<<"$at"
  shot="$home/ring.png"
  import -window root "$shot" 2>/dev/null
  blue=$(convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage -depth 8 txt:- |
    sed -n 's/.*srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p' | awk '$3 - $1 > 60 { n++ } END { print n + 0 }')
  [[ $blue -ge $((width + height)) ]] && echo yes || echo "no ($(focused_node | cut -f1,2) without a ring)"
}
focused_node() { "$reader" focused "$pid" 10 | head -1; }
new_space_extents() { buttons | awk -F'\t' '$2 == "New space" { print $4; exit }'; }
open_editor_by_click() {
  click_at "$(new_space_extents)"
  expect "New space opens the editor again" yes "$(wait_node dialog "New space" yes)"
  expect "its name field has the keyboard" yes "$(focused text "Name")"
}

start_velmo --window-size=1280x800 --store=space-editor.sqlite --store-fixture=40
timeout 10 xdotool windowfocus --sync "$window"
# The reading that offers New space serves the two expectations after it.
for _ in $(seq 1 80); do
  listed=$(buttons)
  grep -q $'^push button\tNew space' <<<"$listed" && break
  sleep 0.25
done
extents=$(awk -F'\t' '$2 == "New space" { print $4; exit }' <<<"$listed")
expect "the sidebar offers New space" yes "$([[ -n "$extents" ]] && echo yes || echo no)"
expect "no Clients space yet" no "$(cut -f2 <<<"$listed" | grep -qE '^Clients(, |$)' && echo yes || echo no)"

# The keyboard is on a thread of the list, with the ring, when the click opens the editor.
xdotool key j
on_row() { [[ "$(focused_node | cut -f1)" == "list item" ]] && echo yes || echo "no ($(focused_node | cut -f1,2))"; }
expect "J puts the keyboard on a thread" yes "$(wait_for yes on_row)"
expect "with the ring on it" yes "$(wait_for yes ring_on_focus)"
# A click at the centre of "New space" (window and content coordinates agree under a bare X server).
IFS=, read -r x y width height <<<"$extents"
xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2)) click 1
expect "New space opens the editor" yes "$(wait_node dialog "New space" yes)"
expect "the editor is modal" yes "$(states dialog "New space" | grep -qw modal && echo yes || echo no)"
expect "the name field has the keyboard" yes "$(focused text "Name")"

xdotool type --delay 60 "Clients"
xdotool key Tab
expect "Tab reaches the rule field" yes "$(focused text "New rule")"
xdotool type --delay 60 "domain example.com"
xdotool key Return
expect "Enter lists the rule" yes "$(wait_node "push button" "Remove rule domain example.com" yes)"
expect "the dialog is still open" yes "$(has_node dialog "New space")"
xdotool key Return
expect "Enter again makes the space" no "$(wait_node dialog "New space" no)"
expect "the sidebar lists Clients" yes "$(space_listed Clients)"
expect "after Save the ring is on what holds the keyboard" yes "$(wait_for yes ring_on_focus)"

# The save registers its undo once the store has it; the sidebar showed the space before that.
sleep 1
xdotool key ctrl+z
expect "Ctrl+Z takes the new space away" no "$(space_listed Clients no)"
xdotool key ctrl+shift+z
expect "Ctrl+Shift+Z brings it back" yes "$(space_listed Clients)"

# Closed by Escape, the editor leaves the ring drawn where the keyboard went, though the click that
# opened it had hidden the ring. Its Cancel button, clicked, gives the keyboard back to the list
# (the ring stays hidden after a click, as after any other).
open_editor_by_click
xdotool key Escape
expect "Escape closes the editor" no "$(wait_node dialog "New space" no)"
expect "after Escape the ring is on what holds the keyboard" yes "$(wait_for yes ring_on_focus)"
open_editor_by_click
press "push button" Cancel
expect "Cancel closes the editor" no "$(wait_node dialog "New space" no)"
expect "after Cancel the keyboard is back on the thread" yes "$(wait_for yes on_row)"

# By the keyboard alone: Tab reaches New space and Space opens the editor; Tab and Shift+Tab go
# round its own controls, one node holding the keyboard and ringed at each stop; Return and Space
# on Cancel close it unsaved, Space on Make space makes the space.
expect "Tab reaches New space" reached "$(until_holder Tab $'push button\tNew space' 80)"
open_editor_by_key() {  # name typed
  xdotool key space
  expect "Space on New space opens the editor" yes "$(wait_node dialog "New space" yes)"
  expect "the name field has the keyboard" yes "$(focused text "Name")"
  xdotool type --delay 60 "$1"
}
open_editor_by_key "Kept"
walk_round 12 "the space editor"
expect "Tab goes round the editor's own controls" \
  "$(printf 'text\tNew rule\npush button\tCancel\npush button\tMake space\ntext\tName')" "$(cat "$home/round")"
for key in Return space; do
  expect "Tab reaches Cancel" reached "$(until_holder Tab $'push button\tCancel' 4)"
  xdotool key "$key"
  expect "$key on Cancel closes the editor" no "$(wait_node dialog "New space" no)"
  expect "and makes no space" no "$(space_listed Kept no)"
  expect "the keyboard is back on New space" reached "$(until_holder Tab $'push button\tNew space' 1)"
  open_editor_by_key "Kept"
done
expect "Tab reaches Make space" reached "$(until_holder Tab $'push button\tMake space' 4)"
xdotool key space
expect "Space on Make space closes the editor" no "$(wait_node dialog "New space" no)"
expect "and the sidebar lists the space" yes "$(space_listed Kept)"

[[ $failures -eq 0 ]] || tree | head -80
finish
