#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, selects a thread by keyboard (J) and two more
# (Shift+J twice), and checks over AT-SPI that the selection bar at the foot of the list is the group
# "Actions for 3 threads" with its count heard as "3 selected" and the push buttons Archive, Snooze,
# To-do, Space and Read or Unread, each described with its key. A click on Archive archives the three:
# the undo pill ("Archived 3") rises above the bar. Then at 488 points wide, where the new mail's card
# spans the whole list column, the bar of three selected threads stands above the card C opens
# instead of under it. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_selection_bar.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The group named $1 and what lies inside it, one node a line: "role|name|description|extents".
group() {
  tree | awk -F'\t' -v name="$1" '
    inside && $1 <= depth { exit }
    inside { print $2 "|" $3 "|" $4 "|" $5 }
    !inside && $2 == "panel" && $3 == name { inside = 1; depth = $1; print $2 "|" $3 "|" $4 "|" $5 }'
}
wait_group() {  # name: polls up to 20 s; prints the group, nothing when it never shows
  local got=""
  for _ in $(seq 1 80); do
    got=$(group "$1")
    [[ -n "$got" ]] && break
    sleep 0.25
  done
  echo "$got"
}
# The buttons of a group as "name:description" joined with commas.
buttons() { awk -F'|' '$1 == "push button" { printf "%s%s:%s", sep, $2, $3; sep = "," }'; }
top_of() { cut -d'|' -f4 | cut -d, -f2; }
# The extents of the new mail's card; nothing while none shows.
card_frame() { tree | awk -F'\t' '$2 == "panel" && $3 == "New mail" { print $5; exit }'; }

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "no selection bar at first" "" "$(group 'Actions for the selected thread')"

# The practice mailbox fills the list on its own time: J is pressed until a thread is selected.
one=""
for _ in $(seq 1 40); do
  xdotool key j
  one=$(group 'Actions for the selected thread')
  [[ -n "$one" ]] && break
  sleep 0.25
done
expect "J selects a thread and the bar acts on it" yes "$([[ -n "$one" ]] && echo yes || echo no)"

xdotool key shift+j
xdotool key shift+j
three=$(wait_group 'Actions for 3 threads')
expect "Shift+J twice: the bar acts on three threads" yes "$([[ -n "$three" ]] && echo yes || echo no)"
expect "its count" yes "$(awk -F'|' '$1 == "label" && $2 == "3 selected" { found = 1 } END { print found ? "yes" : "no" }' <<<"$three")"
shown=$(buttons <<<"$three")
expect "its keyed buttons" yes \
  "$([[ "$shown" =~ ^Archive,\ 3\ threads:Key\ A,Snooze,\ 3\ threads:Key\ S,To-do,\ 3\ threads:Key\ T,Space,\ 3\ threads:Key\ space,(Read|Unread),\ 3\ threads:Key\ U$ ]] && echo yes || echo "no ($shown)")"

# Archive by pointer: the three depart and the undo pill rises above the bar.
archive=$(awk -F'|' '$1 == "push button" && $2 == "Archive, 3 threads" { print $4; exit }' <<<"$three")
IFS=, read -r ax ay aw ah <<<"$archive"
# The pointer rests on the button before it presses, as a person's would.
xdotool mousemove --window "$window" $((ax + aw / 2)) $((ay + ah / 2))
sleep 0.3
xdotool click 1
# The pill and the bar from one reading: the pill is offered for ten seconds only.
pill=""
for _ in $(seq 1 80); do
  reading=$(tree)
  pill=$(awk -F'\t' '$2 == "label" && $3 ~ /^Archived/ { print $5; exit }' <<<"$reading")
  [[ -n "$pill" ]] && break
  sleep 0.25
done
expect "the undo pill of the archive" yes "$([[ -n "$pill" ]] && echo yes || echo no)"
bar=$(awk -F'\t' '$2 == "panel" && $3 ~ /^Actions for / { print $5; exit }' <<<"$reading")
if [[ -n "$pill" && -n "$bar" ]]; then
  expect "the pill stands above the bar" yes "$([[ $(cut -d, -f2 <<<"$pill") -lt $(cut -d, -f2 <<<"$bar") ]] && echo yes || echo no)"
fi

# At 488 wide the card floats over the whole width of the list's foot.
stop_velmo
start_velmo --window-size=488x800
timeout 10 xdotool windowfocus --sync "$window"
narrow=""
for _ in $(seq 1 40); do
  xdotool key j
  narrow=$(group 'Actions for the selected thread')
  [[ -n "$narrow" ]] && break
  sleep 0.25
done
xdotool key shift+j
xdotool key shift+j
narrow=$(wait_group 'Actions for 3 threads')
expect "at 488, the bar acts on three threads" yes "$([[ -n "$narrow" ]] && echo yes || echo no)"
xdotool key c
card=$(wait_output 80 card_frame)
expect "C opens the new mail's card" yes "$([[ -n "$card" ]] && echo yes || echo no)"
bar=$(group 'Actions for 3 threads' | head -1 | cut -d'|' -f4)
if [[ -n "$card" && -n "$bar" ]]; then
  IFS=, read -r _ by _ bh <<<"$bar"
  IFS=, read -r _ cy _ _ <<<"$card"
  expect "the bar stands above the card" yes "$([[ $((by + bh)) -le $cy ]] && echo yes || echo "no (bar $bar, card $card)")"
fi

finish
