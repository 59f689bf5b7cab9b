#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and checks the sidebar as a screen reader
# and a person meet it: the places list with the inbox and its stacks, the inbox selected, and a
# click on "FYI" that moves the selection there.
# Usage: run_under_xvfb dbus-run-session -- check_sidebar.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

places() { "$reader" places "$pid" "Spaces and stacks" 20; }
# The first push button inside a reading of the places list on standard input whose name starts
# with the prefix: field 2 is its name, 3 its selection, 4 its extents; "none" when there is none.
button_in() {  # name prefix, field
  awk -F'\t' -v prefix="$1" -v field="$2" \
    '$1 == "push button" && index($2, prefix) == 1 { print $field; found = 1; exit } END { if (!found) print "none" }'
}
button() { places | button_in "$@"; }
wait_button() { wait_for "$3" button "$1" "$2"; }  # name prefix, field, wanted: polls up to 20 s

start_velmo --window-size=1280x800

# The practice mailbox fills the inbox; the inbox is where the window starts.
expect "inbox selected" selected "$(wait_button "Inbox, " 3 selected)"
expect "inbox counts threads" yes "$(button "Inbox, " 2 | grep -qE '^Inbox, [0-9,]+ threads?$' && echo yes || echo no)"
# The stacks follow the inbox's first snapshot, which a busy machine may show a moment later.
# The reading that lists them serves the expectations and the click after it.
must_see=no
for _ in $(seq 1 80); do
  listed=$(places)
  button_in "Must see" 2 <<<"$listed" | grep -qE '^Must see(, [0-9,]+ threads?)?$' && { must_see=yes; break; }
  sleep 0.25
done
expect "must see listed" yes "$must_see"
expect "fyi listed, not selected" - "$(button_in "FYI" 3 <<<"$listed")"
[[ "$(button_in "Inbox" 2 <<<"$listed")" == none ]] && { echo "$listed"; cat "$home/stderr"; }

# A click at the centre of "FYI", in the window's content (which may stand inside a border).
extents=$(button_in "FYI" 4 <<<"$listed")
if [[ "$extents" != none ]]; then
  IFS=, read -r x y width height <<<"$extents"
  content=$("$reader" tree "$pid" 20 |
    awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
  border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
  xdotool mousemove --window "$window" $((x + width / 2 + border)) $((y + height / 2 + border)) click 1
fi
expect "fyi selected after the click" selected "$(wait_button "FYI" 3 selected)"
expect "inbox no longer selected" - "$(wait_button "Inbox" 3 -)"

finish
