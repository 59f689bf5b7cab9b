#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and checks the thread list's context menu as a
# person and a screen reader meet it: a secondary click on the first thread row opens the menu,
# whose items AT-SPI lists with the keys beside them ("Open" with Enter first, "Copy subject" last);
# choosing "Copy subject" leaves the row's subject on the X clipboard; with the row selected, the
# Menu key opens the selection's menu under the row. Then, with --scenario=small (a run that keeps
# off the user's data), "Copy subject" leaves the X clipboard as it was: the copy stays in the
# process's private clipboard. A section heading's menu archives the section under the pointer, and
# the window goes on as the pointer moves. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_thread_menu.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
clipboard_tool="$here/x_clipboard.py"

# The thread rows of the list "Threads", one a line: "extents<TAB>name" of each drawn row, read as
# a list item named by its sentence (date and section headers left out).
thread_rows() {
  tree | awk -F'\t' '
    $2 == "list" && $3 == "Threads" { inside = 1; depth = $1; next }
    inside && $1 <= depth { exit }
    inside && $2 == "list item" && $3 ~ /, / { split($5, box, ","); if (box[4] >= 36) print $5 "\t" $3 }'
}
first_row() {
  local got=""
  for _ in $(seq 1 80); do
    got=$(thread_rows | head -1)
    [[ -n "$got" ]] && break
    sleep 0.25
  done
  echo "$got"
}
menu_items() {  # polls up to 20 s for an open menu; prints "name<TAB>key<TAB>extents" lines
  local got=""
  for _ in $(seq 1 80); do
    got=$("$reader" menu "$pid" 20)
    [[ -n "$got" ]] && break
    sleep 0.25
  done
  echo "$got"
}
clipboard() { /usr/bin/python3 "$clipboard_tool" 5; }
# Opens the menu of the row at these extents with a secondary click at its centre.
open_menu() {
  local x y width height
  IFS=, read -r x y width height <<<"$1"
  xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2))
  sleep 0.2
  xdotool click 3
}
# Chooses the last item of the open menu by keyboard: Up from the opened menu wraps to it. (The
# extents AT-SPI gives for a popover's items are its own surface's, not the screen's.)
choose_last() {
  xdotool key Up
  sleep 0.3
  xdotool key Return
}
# The top of the application's other visible window, the open menu's popup, in screen points.
popup_top() {
  local each
  for each in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ "$each" == "$window" ]] && continue
    xdotool getwindowgeometry "$each" | awk '/Position:/ { split($2, at, ","); print at[2]; exit }'
    return
  done
}
# The popup's top once two readings agree: the menu's items can be in the tree before its popup
# is mapped or put in place.
settled_popup_top() {
  local got="" previous
  for _ in $(seq 1 40); do
    previous=$got
    got=$(popup_top)
    [[ -n "$got" && "$got" == "$previous" ]] && break
    sleep 0.1
  done
  echo "$got"
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
row=$(first_row)
expect "a thread row to click" yes "$([[ -n "$row" ]] && echo yes || echo no)"
extents=$(cut -f1 <<<"$row")
name=$(cut -f2 <<<"$row")

open_menu "$extents"
items=$(menu_items)
listed=$(cut -f1,2 <<<"$items")
expect "the menu starts with Open and Enter" $'Open\tEnter' "$(head -1 <<<"$listed")"
for wanted in $'Archive\tA' $'Trash\tDelete' $'Snooze\tS' $'Copy subject\t-'; do
  expect "the menu lists ${wanted%%$'\t'*} with its key" yes "$(grep -qxF "$wanted" <<<"$listed" && echo yes || echo no)"
done
expect "the read item has its key" yes "$(grep -qE $'^Mark as (un)?read\tU$' <<<"$listed" && echo yes || echo no)"
expect "the menu ends with Copy subject" "Copy subject" "$(tail -1 <<<"$listed" | cut -f1)"
[[ -n "$items" ]] || tree

# Where a menu pointed at the row's centre starts: the popup's surface begins its shadow above it.
click_top=$(settled_popup_top)
choose_last
copied=$(wait_output 40 clipboard)
expect "the subject is on the X clipboard" yes \
  "$([[ -n "$copied" && "$name" == *"$copied"* ]] && echo yes || echo "no ('$copied' of '$name')")"

# The Menu key opens the selection's menu under the selected row.
closed=""
for _ in $(seq 1 40); do
  closed=$("$reader" menu "$pid" 20)
  [[ -z "$closed" ]] && break
  sleep 0.25
done
xdotool mousemove --window "$window" $(( $(cut -d, -f1 <<<"$extents") + 40 )) $(( $(cut -d, -f2 <<<"$extents") + 20 ))
sleep 0.2
xdotool click 1
sleep 0.5
xdotool key Menu
items=$(menu_items)
expect "the Menu key opens the row's menu" $'Open\tEnter' "$(head -1 <<<"$items" | cut -f1,2)"
IFS=, read -r _ row_y _ row_height <<<"$extents"
menu_y=$(settled_popup_top)
# Half a row lower than the menu of a click at the row's centre, within the few points the list's
# drawn rows stand apart from the heights the table reckons with.
under=no
if [[ -n "$menu_y" && -n "$click_top" ]]; then
  offset=$((menu_y - click_top - row_height / 2))
  [[ ${offset#-} -le 8 ]] && under=yes || under="no ($menu_y against $click_top)"
fi
expect "the menu opens under the row" yes "$under"
xdotool key Escape

# The section heading's menu archives its section under the pointer, which then moves on: the window
# goes on (a hover answered inside GTK's crossing walk re-hosted the heading and cut the walk off).
for section in "Must see" FYI; do
  heading=$(tree | awk -F'\t' -v name="$section, " '$2 == "heading" && index($3, name) == 1 { print $5; exit }')
  expect "the $section heading" yes "$([[ -n "$heading" ]] && echo yes || echo no)"
  open_menu "$heading"
  expect "the heading's menu offers its archive" "Archive all in $section" "$(menu_items | head -1 | cut -f1)"
  xdotool key Return
  for _ in $(seq 1 6); do
    xdotool mousemove_relative -- 40 15
    sleep 0.1
  done
  sleep 1
  expect "the window goes on after the archive of $section" yes "$(running)"
  [[ "$(running)" == yes ]] || break
done
stop_velmo

# A run that keeps off the user's data copies into its private clipboard only.
start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"
row=$(first_row)
expect "a thread row on the small mailbox" yes "$([[ -n "$row" ]] && echo yes || echo no)"
before=$(clipboard)
open_menu "$(cut -f1 <<<"$row")"
items=$(menu_items)
expect "the small mailbox's menu ends with Copy subject" "Copy subject" "$(tail -1 <<<"$items" | cut -f1)"
choose_last
sleep 1
expect "the X clipboard keeps what it held" "$before" "$(clipboard)"
stop_velmo

finish
