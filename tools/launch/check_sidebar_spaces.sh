#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home under the X server of run_under_xvfb and its
# session bus, and checks the sidebar's spaces as a screen reader and a person meet them: on the
# practice mailbox "All" (selected) and each space with its spoken label and icon button, a
# secondary click on the first space that opens its menu from "Open" (Ctrl+1) to "Remove space",
# and "Remove space" chosen by keyboard that opens the confirmation tray; then, on a generated store
# whose spaces can be edited, "New space" after the spaces.
# Usage: run_under_xvfb dbus-run-session -- check_sidebar_spaces.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
buttons() { "$reader" places "$pid" "Spaces and stacks" 20 | awk -F'\t' '$1 == "push button"'; }
# Starts the application with the given options and waits for its window and its first space;
# the reading that shows it stays in $listed.
launch() {
  start_velmo --window-size=1280x800 "$@"
  for _ in $(seq 1 80); do
    listed=$(buttons)
    grep -q $'^push button\tAll' <<<"$listed" && break
    sleep 0.25
  done
}

launch
extents=$(awk -F'\t' 'index($2, "Work") == 1 { print $4; exit }' <<<"$listed")
listed=$(cut -f2,3 <<<"$listed")
expect "all listed and selected" yes "$(grep -qE $'^All(, [0-9,]+ unread threads?)?\tselected$' <<<"$listed" && echo yes || echo no)"
for space in Work Personal Atelier "Lisbon trip" "Taxes 2026"; do
  expect "$space listed" yes "$(grep -qE "^$space(, [0-9,]+ unread threads?)?"$'\t-$' <<<"$listed" && echo yes || echo no)"
  expect "$space's icon button" yes "$(grep -qE "^Icon of $space: [a-z ]+\. Change icon"$'\t' <<<"$listed" && echo yes || echo no)"
done
# The practice mailbox makes no spaces: no "New space" there.
expect "no new space on practice mail" no "$(grep -q '^New space' <<<"$listed" && echo yes || echo no)"

# A secondary click at the centre of Work's name opens its menu (window and content coordinates
# agree: the window has no border of its own under a bare X server).
IFS=, read -r x y width height <<<"$extents"
xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2)) click 3
items=""
for _ in $(seq 1 40); do
  items=$("$reader" menu "$pid" 20 | cut -f1,2)
  [[ -n "$items" ]] && break
  sleep 0.25
done
expect "the menu starts with Open and its key" $'Open\tCtrl+1' "$(head -1 <<<"$items")"
expect "the menu ends with Remove space" $'Remove space\t-' "$(tail -1 <<<"$items")"
[[ -n "$items" ]] || "$reader" tree "$pid" 20

# Up from the opened menu wraps to its last item; Return chooses it.
xdotool key Up
sleep 0.3
xdotool key Return
tray=""
for _ in $(seq 1 40); do
  tray=$("$reader" tree "$pid" 20 | awk -F'\t' '$2 == "dialog" && $3 == "Remove space" { print "shown"; exit }')
  [[ -n "$tray" ]] && break
  sleep 0.25
done
expect "remove space asks first" shown "$tray"
# The question may be read a moment after the dialog itself.
names_work() { tree | grep -q $'\tRemove Work? ' && echo yes || echo no; }
expect "it names the space" yes "$(wait_for yes names_work)"
stop_velmo

# A generated store can make spaces: "New space" follows them.
launch --store=sidebar-spaces.sqlite --store-fixture=40
for _ in $(seq 1 40); do
  listed=$(buttons)
  grep -q $'^push button\tNew space' <<<"$listed" && break
  sleep 0.25
done
# The to-do rows come before the spaces.
order=$(cut -f2 <<<"$listed" | grep -vE '^(Icon of |Today|To-dos)' | awk '/^Inbox/ { exit } { print }')
expect "all first" All "$(head -1 <<<"$order" | cut -d, -f1)"
expect "new space last of the section" "New space" "$(tail -1 <<<"$order")"
expect "spaces between them" yes "$([[ $(wc -l <<<"$order") -ge 3 ]] && echo yes || echo no)"
stop_velmo

finish
