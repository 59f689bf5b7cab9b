#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and narrows the list from the filter chips as
# a person would: a click on "Unread" in the row "Filters" above the list, after which a screen
# reader meets that chip as a pressed toggle button and the list's first section header names the
# filter, with no more threads than before. GTK 4.8 has no toggle-button role: its toggle buttons
# reach AT-SPI as push buttons whose pressed state follows the toggle, so either role is taken.
# Usage: run_under_xvfb dbus-run-session -- check_filter_chips.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# From one reading of the tree: the extents of the "Unread" chip inside "Filters" and the name of
# the list's first section header, tab-separated, each "none" before it shows.
chip_and_header() {
  tree 2>/dev/null | awk -F'\t' '
    $3 == "Filters" { filters = 1 }
    filters && chip == "" && ($2 == "toggle button" || $2 == "push button") && $3 == "Unread" { chip = $5 }
    header == "" && $2 == "heading" && $3 ~ /[0-9]+ threads?/ { header = $3 }
    END { print (chip == "" ? "none" : chip) "\t" (header == "" ? "none" : header) }'
}
first_header() { chip_and_header | cut -f2; }
threads_of() { sed -E 's/^[^,]*, ([0-9]+) threads?.*/\1/' <<<"$1"; }
chip_states() {
  local states
  states=$("$reader" states "$pid" "toggle button" Unread 10 2>/dev/null)
  [[ "$states" == none ]] && states=$("$reader" states "$pid" "push button" Unread 10 2>/dev/null)
  echo "$states"
}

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
expect "the chip starts off" no "$([[ " $(chip_states) " == *" pressed "* ]] && echo yes || echo no)"

if [[ "$extents" != none ]]; then
  IFS=, read -r x y width height <<<"$extents"
  content=$(tree 2>/dev/null | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
  border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
  xdotool mousemove --window "$window" $((x + width / 2 + border)) $((y + height / 2 + border)) click 1
fi

pressed=no
for _ in $(seq 1 20); do
  [[ " $(chip_states) " == *" pressed "* ]] && { pressed=yes; break; }
  sleep 0.25
done
expect "the chip is a pressed toggle button" yes "$pressed"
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

finish
