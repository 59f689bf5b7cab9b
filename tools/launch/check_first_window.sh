#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and checks the first window as a person and a
# screen reader meet it, then triages by keyboard, comparing after each step what the window shows
# with what the practice store logs on standard error ("The practice store holds N changed threads:
# G gone from the inbox, S snoozed"):
#   the stacks' counts add up to the inbox's, and the list opens on the first stack's heading with its count;
#   J and A archive the first row: the store holds it gone, the row and one thread of its stack leave the list;
#   Ctrl+Z: the store holds it back, the row is first again and the counts are whole;
#   S, a typed time and Enter snooze a thread: the store holds it snoozed, the inbox counts one less
#   and Later one more;
#   the space bar's tray closes with Escape and changes nothing; opened again, 1 adds the thread
#   to the first space, which the store holds as one more changed thread.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_first_window.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The nodes under a named container: role, name, "selected" or "-", extents.
inside() { "$reader" places "$pid" "$1" 20; }
# The number of threads a reading of the sidebar on standard input shows for a place ("Inbox",
# "Later"...) without its commas, or "none".
count_of() {
  awk -F'\t' -v place="$1" '
    $1 == "push button" && index($2, place ", ") == 1 && $2 ~ / threads?$/ {
      count = substr($2, length(place) + 3); sub(/ threads?$/, "", count); gsub(",", "", count); print count; found = 1; exit
    }
    END { if (!found) print "none" }'
}
place_count() { inside "Spaces and stacks" | count_of "$1"; }
wait_place_count() { wait_for "$2" place_count "$1"; }  # place, wanted
# The thread list read once: its headings and rows in order, "heading<TAB>name" / "row<TAB>name".
# Read without extents or states: the list is read between an archive and its undo.
list_lines() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { inside = 0; done = 1 }
    inside && $2 == "heading" { print "heading\t" $3 }
    inside && $2 == "list item" && $3 ~ /, / { print "row\t" $3 }
    !inside && !done && $3 == "Threads" { inside = 1; depth = $1 }'
}
first_heading() { list_lines | awk -F'\t' '$1 == "heading" { print $2; exit }'; }
# A row's sentence without its last part, the time, which moves on while the check runs ("49 min").
first_row() { list_lines | awk -F'\t' '$1 == "row" { sub(/, [^,]*$/, "", $2); print $2; exit }'; }
# The figures of the practice store's last line, "none" before any.
store() {
  local line
  line=$(grep -o 'The practice store holds .*' "$home/stderr" | tail -1)
  echo "${line#The practice store holds }" | sed 's/^$/none/'
}
store_lines() { grep -c 'The practice store holds ' "$home/stderr"; }
wait_store() { wait_for "$1" store; }
# The first dialog's name, "none" without one.
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
wait_dialog() { wait_for "$1" dialog; }

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"

# The first look, with no account: the stacks with their counts, which add up to the inbox's.
# The stacks follow the inbox's first snapshot, which a busy machine may show a moment later.
# One reading gives every count, so the sum is of one moment's figures.
for _ in $(seq 1 80); do
  places=$(inside "Spaces and stacks")
  [[ "$(count_of 'Low priority' <<<"$places")" != none ]] && break
  sleep 0.25
done
inbox=$(count_of Inbox <<<"$places")
must=$(count_of "Must see" <<<"$places")
fyi=$(count_of FYI <<<"$places")
low=$(count_of "Low priority" <<<"$places")
later=$(count_of Later <<<"$places")
echo "inbox $inbox: must see $must, FYI $fyi, low priority $low; later $later"
expect "the inbox counts threads" yes "$([[ "$inbox" =~ ^[0-9]+$ ]] && echo yes || echo no)"
expect "the stacks add up to the inbox" "$inbox" "$(( ${must//none/0} + ${fyi//none/0} + ${low//none/0} ))"
# The list groups its rows under the stacks' headings, the first stack's first.
expect "the list opens on the first stack's heading" "Must see, $must threads. Expanded" \
  "$(wait_for "Must see, $must threads. Expanded" first_heading)"
first=$(first_row)
expect "a row under it" yes "$([[ -n "$first" ]] && echo yes || echo no)"
echo "first row: $first"
expect "no change in the store yet" none "$(store)"

# J selects the first row, A archives it.
xdotool key j
for _ in $(seq 1 40); do
  inside Threads | awk -F'\t' -v name="$first" '$1 == "list item" { sub(/, [^,]*$/, "", $2) }
    $2 == name && $3 == "selected" { found = 1 } END { exit !found }' && break
  sleep 0.25
done
xdotool key a
expect "the store holds the archive" "1 changed threads: 1 gone from the inbox, 0 snoozed" \
  "$(wait_store "1 changed threads: 1 gone from the inbox, 0 snoozed")"
# A reading of the list, then the undo: an undo is offered for ten seconds only. The store logs
# the archive before it hands it on to the list, so the list is read again for a few seconds.
row_listed() {  # list lines: "yes" while the first row is among them
  awk -F'\t' -v name="$first" '$1 == "row" { sub(/, [^,]*$/, "", $2) } $1 == "row" && $2 == name { found = 1 }
    END { print found ? "yes" : "no" }' <<<"$1"
}
list_heading() { awk -F'\t' '$1 == "heading" { print $2; exit }' <<<"$1"; }
archived_heading="Must see, $((must - 1)) threads. Expanded"
deadline=$((SECONDS + 4))
while :; do
  after_archive=$(list_lines)
  [[ "$(row_listed "$after_archive")" == no && "$(list_heading "$after_archive")" == "$archived_heading" ]] && break
  [[ $SECONDS -ge $deadline ]] && break
  sleep 0.25
done
xdotool key ctrl+z
expect "the archived row left the list" no "$(row_listed "$after_archive")"
expect "its stack counts one thread less" "$archived_heading" "$(list_heading "$after_archive")"

# Ctrl+Z: the store holds the thread back in the inbox, and the row is where it was.
expect "the store holds the undo" "1 changed threads: 0 gone from the inbox, 0 snoozed" \
  "$(wait_store "1 changed threads: 0 gone from the inbox, 0 snoozed")"
expect "the row is first again" "$first" "$(wait_for "$first" first_row)"
expect "the inbox count is whole again" "$inbox" "$(wait_place_count Inbox "$inbox")"
expect "the stack's heading too" "Must see, $must threads. Expanded" \
  "$(wait_for "Must see, $must threads. Expanded" first_heading)"

# S opens the snooze tray on the selected thread; a typed time and Enter snooze it.
shown=none
for _ in $(seq 1 10); do
  xdotool key s
  shown=$(wait_for Snooze dialog)
  [[ "$shown" == Snooze ]] && break
  xdotool key Escape j
done
expect "S opens the snooze tray" Snooze "$shown"
xdotool type --delay 40 'tomorrow 9am'
xdotool key Return
expect "Enter closes the tray" none "$(wait_dialog none)"
snoozed=$(wait_for yes bash -c "grep -o 'The practice store holds .*' '$home/stderr' | tail -1 | grep -q ': 0 gone from the inbox, 1 snoozed$' && echo yes || echo no")
expect "the store holds the snooze" yes "$snoozed"
expect "the inbox counts one thread less" "$((inbox - 1))" "$(wait_place_count Inbox $((inbox - 1)))"
expect "Later one more" "$((later + 1))" "$(wait_place_count Later $((later + 1)))"

# The add-to-space tray closes with Escape and changes nothing.
before=$(store)
lines=$(store_lines)
xdotool key j space
expect "the space bar opens the add-to-space tray" "Add to a space" "$(wait_dialog "Add to a space")"
xdotool key Escape
expect "Escape closes it" none "$(wait_dialog none)"
expect "nothing reached the store" "$lines" "$(store_lines)"
# Opened again, 1 adds the thread to the first space: one more changed thread in the store.
changed=${before%% changed*}
xdotool key space
expect "the tray opens again" "Add to a space" "$(wait_dialog "Add to a space")"
xdotool key 1
expect "1 adds the thread and closes the tray" none "$(wait_dialog none)"
expect "the store holds the addition" "$((changed + 1)) changed threads: 0 gone from the inbox, 1 snoozed" \
  "$(wait_store "$((changed + 1)) changed threads: 0 gone from the inbox, 1 snoozed")"
expect "the inbox keeps its count" "$((inbox - 1))" "$(place_count Inbox)"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; failures=$((failures + 1)); }

finish
