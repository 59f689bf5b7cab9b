#!/usr/bin/env bash
# The Gmail labels under each account of Settings ▸ Accounts, in the real application with two fake
# accounts whose mailboxes hold user labels, under the X server of run_under_xvfb and its session
# bus, driven by xdotool and read over the accessibility bus:
#   the first account's list shows its rows, each read as "name, N threads, stack";
#   a press on its third row, a move in steps and a release on its first row, as a person drags,
#   put the third label first, and the list's sort then reads "Your order";
#   each account's sort picker opens a menu of its own, next to itself: under the first one, above
#   the second (which stands too near the window's foot for a menu under it), each ticking the sort
#   it shows; the first one by the keyboard alone opens, moves from sort to sort, picks with Return
#   and closes with Escape, the keyboard back on it.
# Usage: run_under_xvfb dbus-run-session -- check_labels_settings.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The rows of the first account's list, in order: the text before the second "Gmail labels" heading.
# Each line is the row's spoken name and the extents of its thread count (outside the row's
# buttons, where a drag takes it), tab-separated.
first_rows() {
  tree | awk -F'\t' '
    $2 == "heading" && $3 == "Gmail labels" { headings++ }
    headings == 1 && $2 == "panel" && $3 ~ /, [0-9,]+ threads?, / { row = $3 }
    row != "" && $2 == "label" && $3 ~ /^[0-9,]+ threads?$/ { print row "\t" $5; row = "" }'
}
first_names() { first_rows | cut -f1 | sed 's/, [0-9,]* threads\{0,1\}, .*//'; }
# The extents of the n-th sort picker, counting from 1.
sort_picker() {
  tree | awk -F'\t' -v n="$1" '$2 == "push button" && index($3, "Sort labels by ") == 1 && ++seen == n { print $5; exit }'
}
sort_name() {
  tree | awk -F'\t' -v n="$1" '$2 == "push button" && index($3, "Sort labels by ") == 1 && ++seen == n { print $3; exit }'
}
# The names of the open menu's items, one a line.
menu_items() { "$reader" menu "$pid" 20 | cut -f1; }

start_velmo "--fake-account=two filtered" --fake-threads=40 --settings=accounts --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"

# Both accounts' lists fill once the fake accounts' labels have loaded.
six_rows() { [[ "$(first_rows | grep -c .)" -ge 6 ]] && echo listed || echo waiting; }
expect "the first account's labels are listed" listed "$(wait_for listed six_rows)"
expect "the second account's list has its own sort picker" yes "$([[ -n "$(wait_output 40 sort_picker 2)" ]] && echo yes || echo no)"
mapfile -t before < <(first_names)
rows=$(first_rows)
third=$(sed -n 3p <<<"$rows" | cut -f2)
first=$(sed -n 1p <<<"$rows" | cut -f2)
expect "a row reads its name, its threads and its stack" yes \
  "$([[ "$(sed -n 1p <<<"$rows" | cut -f1)" =~ ^.+,\ [0-9,]+\ threads?,\ Not\ in\ inbox$ ]] && echo yes || echo no)"

# The drag takes the row by its thread count and holds still past the double-click time first. Each step waits for the application to answer before the next, so that a
# busy machine cannot leave the drag behind the pointer.
IFS=, read -r tx ty tw th <<<"$third"
IFS=, read -r fx fy fw fh <<<"$first"
from_x=$((tx + tw / 2)) from_y=$((ty + th / 2))
to_x=$((fx + fw / 2)) to_y=$((fy + fh / 2))
settle() { names_tree >/dev/null; }
xdotool mousemove --window "$window" "$from_x" "$from_y"
settle
xdotool mousedown 1
settle
sleep 0.6
for step in $(seq 1 12); do
  xdotool mousemove --window "$window" "$from_x" $((from_y + (to_y - from_y) * step / 12))
  settle
done
xdotool mousemove --window "$window" $((to_x + 2)) "$to_y"
settle
xdotool mousemove --window "$window" "$to_x" "$to_y"
settle
xdotool mouseup 1
moved() { first_names | paste -sd '|'; }
wanted=$(printf '%s\n' "${before[2]}" "${before[0]}" "${before[1]}" "${before[@]:3}" | paste -sd '|')
expect "the third label is dropped onto the first and leads the list" "$wanted" "$(wait_for "$wanted" moved)"
first_sort() { sort_name 1; }
expect "the sort reads Your order" "Sort labels by Your order" "$(wait_for "Sort labels by Your order" first_sort)"

# Each sort picker opens its own menu beside itself; Escape closes it before the next. A menu is a
# pop-up window of its own, which the accessibility bus places at its picker whatever room there
# is, so where it stands is read from the X server.
popups() {  # "x y width height" of each shown window of the application but its main one
  local id
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ "$id" == "$window" ]] && continue
    xwininfo -id "$id" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
      /Width:/ { w = $2 } /Height:/ { h = $2 } END { if (w >= 50 && h >= 50) print x, y, w, h }'
  done
}
origin_y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y:/ { print $4 }')
closed() { [[ -z "$(menu_items)" && -z "$(popups)" ]] && echo closed || echo open; }
for n in 1 2; do
  at=$(sort_picker "$n")
  IFS=, read -r px py pw ph <<<"$at"
  [[ -n "$at" ]] && click_at "$at"
  items=$(wait_output 40 menu_items)
  expect "sort picker $n opens its menu" "Threads|Name|Last activity|Your order" "$(cut -f1 <<<"$items" | paste -sd '|')"
  shown=$(wait_output 40 popups)
  expect "one menu is shown for picker $n" 1 "$(grep -c . <<<"$shown")"
  # The menu's middle against the picker's: under the first, above the second.
  read -r _ my _ mh <<<"$(head -1 <<<"$shown")"
  picker_middle=$((origin_y + py + ph / 2))
  side=$([[ $((my + mh / 2)) -gt $picker_middle ]] && echo under || echo above)
  if [[ $n == 1 ]]; then
    expect "the first menu opens under its picker" under "$side"
  else
    expect "the second menu opens above its picker, with no room under it" above "$side"
  fi
  ticked=$("$reader" states "$pid" "menu item" "Your order" 10 2>/dev/null)
  expect "menu $n ticks Your order" yes "$([[ " $ticked " == *" checked "* ]] && echo yes || echo no)"
  xdotool key Escape
  expect "Escape closes menu $n" closed "$(wait_for closed closed)"
done

# The first sort picker by the keyboard alone: Tab reaches it, Space opens its menu on its first
# sort, the arrows move the keyboard from sort to sort (what a screen reader names), Return picks
# one and gives the keyboard back to the picker, which Return opens again and Escape closes.
source "$here/walk_steps.sh"
holder_is() { [[ "$(holder | cut -f1,2)" == "$1"* ]] && echo yes || echo no; }
expect "Tab reaches the first sort picker" reached \
  "$(until_holder Tab $'push button\tSort labels by Your order' 80)"
xdotool key space
expect "Space opens its menu on its first sort" yes "$(wait_for yes holder_is $'menu item\tThreads')"
xdotool key Down
expect "Down moves to Name" yes "$(wait_for yes holder_is $'menu item\tName')"
xdotool key Down
expect "Down moves to Last activity" yes "$(wait_for yes holder_is $'menu item\tLast activity')"
xdotool key Return
expect "Return picks it and closes the menu" closed "$(wait_for closed closed)"
expect "the keyboard is back on the picker, which reads the sort picked" yes \
  "$(wait_for yes holder_is $'push button\tSort labels by Last activity')"
xdotool key Return
expect "Return opens the menu again" yes "$(wait_for yes holder_is $'menu item\tThreads')"
xdotool key Escape
expect "Escape closes it" closed "$(wait_for closed closed)"
expect "and gives the keyboard back to the picker" yes \
  "$(wait_for yes holder_is $'push button\tSort labels by Last activity')"

stop_velmo
finish
