#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and narrows the list from the filter chips as
# a person would: a click on "Unread" in the row "Filters" above the list, after which a screen
# reader meets that chip as a checked toggle and the list's first section header names the filter,
# with no more threads than before. GTK 4.8 has no toggle-button role, and a screen reader does not
# say the pressed state of the push button its toggle buttons reach AT-SPI as: a chip is a check box.
# At the window's narrowest width the chips stay whole on one line that scrolls sideways: the From
# chip stands past the row's edge, the plain wheel over the row brings it whole into view, and a
# click on it opens the sender tray.
# Usage: run_under_xvfb dbus-run-session -- check_filter_chips.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# From one reading of the tree: the extents of the "Unread" chip inside "Filters" and the name of
# the list's first section header, tab-separated, each "none" before it shows.
chip_and_header() {
  tree 2>/dev/null | awk -F'\t' '
    $3 == "Filters" { filters = 1 }
    filters && chip == "" && $2 == "check box" && $3 == "Unread" { chip = $5 }
    header == "" && $2 == "heading" && $3 ~ /[0-9]+ threads?/ { header = $3 }
    END { print (chip == "" ? "none" : chip) "\t" (header == "" ? "none" : header) }'
}
first_header() { chip_and_header | cut -f2; }
threads_of() { sed -E 's/^[^,]*, ([0-9]+) threads?.*/\1/' <<<"$1"; }
chip_states() { "$reader" states "$pid" "check box" Unread 10 2>/dev/null; }

start_velmo --window-size=1280x800

extents=none
before=none
for _ in $(seq 1 20); do
  IFS=$'\t' read -r extents before <<<"$(chip_and_header)"
  [[ "$extents" != none && "$before" != none ]] && break
  sleep 0.25
done
expect "the Unread chip shows" yes "$([[ "$extents" != none ]] && echo yes || echo no)"
expect "the list shows a section" yes "$([[ "$before" != none ]] && echo yes || echo no)"
expect "the chip starts off" no "$([[ " $(chip_states) " == *" checked "* ]] && echo yes || echo no)"

if [[ "$extents" != none ]]; then
  IFS=, read -r x y width height <<<"$extents"
  content=$(tree 2>/dev/null | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
  border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
  xdotool mousemove --window "$window" $((x + width / 2 + border)) $((y + height / 2 + border)) click 1
fi

checked=no
for _ in $(seq 1 20); do
  [[ " $(chip_states) " == *" checked "* ]] && { checked=yes; break; }
  sleep 0.25
done
expect "the chip is a checked check box" yes "$checked"
after=none
for _ in $(seq 1 20); do
  after=$(first_header)
  [[ "$after" == *". Unread"* ]] && break
  sleep 0.25
done
expect "the header names the filter" yes "$([[ "$after" == *". Unread"* ]] && echo yes || echo no)"
if [[ "$before" != none && "$after" != none ]]; then
  expect "no more threads than before" yes \
    "$([[ $(threads_of "$after") -le $(threads_of "$before") ]] && echo yes || echo no)"
fi

# The extents of a chip of that name ("none" before it shows) and of the row's scrolled view,
# the scroll pane that holds "Filters".
chip_extents() {
  tree 2>/dev/null | awk -F'\t' -v name="$1" '
    $2 == "check box" && $3 == name { print $5; found = 1; exit }
    END { if (!found) print "none" }'
}
row_view() {
  tree 2>/dev/null | awk -F'\t' '
    $2 == "scroll pane" { view = $5 }
    $3 == "Filters" { print view; exit }'
}
right_of() { IFS=, read -r x _ width _ <<<"$1"; echo $((x + width)); }
top_of() { IFS=, read -r _ y _ _ <<<"$1"; echo "$y"; }

xdotool windowsize "$window" 488 800
frame_width() { tree 2>/dev/null | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3; }
narrow() { [[ "$(frame_width)" -le 488 && "$(chip_extents From)" != none ]] && echo yes || echo no; }
expect "the window narrows to 488" yes "$(wait_for yes narrow)"
view=$(row_view)
tops=""
for chip in Unread "Needs reply" "Has attachment" From; do tops+="$(top_of "$(chip_extents "$chip")")"$'\n'; done
expect "the chips stand on one line" 1 "$(grep . <<<"$tops" | sort -u | wc -l)"
expect "the From chip starts past the row's edge" yes \
  "$([[ $(right_of "$(chip_extents From)") -gt $(right_of "$view") ]] && echo yes || echo no)"
IFS=, read -r vx vy _ vh <<<"$view"
content=$(frame_width)
border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
xdotool mousemove --window "$window" $((vx + 40 + border)) $((vy + vh / 2 + border))
reached=no
for _ in $(seq 1 40); do
  [[ $(right_of "$(chip_extents From)") -le $(right_of "$view") ]] && { reached=yes; break; }
  xdotool click 5
  sleep 0.25
done
expect "the wheel brings the From chip whole into view" yes "$reached"
click_at "$(chip_extents From)"
tray=no
for _ in $(seq 1 40); do
  names_tree | awk -F'\t' '$3 == "Filter by sender" { found = 1 } END { exit !found }' && { tray=yes; break; }
  sleep 0.25
done
expect "a click on it opens the sender tray" yes "$tray"

finish
