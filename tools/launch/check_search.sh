#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home on the small practice mailbox under the X
# server of run_under_xvfb and its session bus, and searches as a person would: the list scrolled
# down and a thread selected, "/" opens the search with the keyboard in its field, "from:" shows
# the strip of suggestions (the group "Suggestions"), Tab completes the first sender and the list
# shows that sender's mail; Escape clears the text, a second Escape closes the search ("Search
# closed" in the status label) and the thread is selected again where it stood. A search from the
# space Work then shows the scope chip "In Work" selected, and a click widens it: no longer selected.
# Usage: run_under_xvfb dbus-run-session -- check_search.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

field="Search all mail"
states_of() { "$reader" states "$pid" "$1" "$2" 10 2>/dev/null; }
# Polls up to 20 s until the node's states hold the word (or, with "!", no longer hold it).
wait_state() {  # role, name, state, [!]
  local deadline=$((SECONDS + 20)) held
  while :; do
    held=no
    [[ " $(states_of "$1" "$2") " == *" $3 "* ]] && held=yes
    [[ "${4:-}" == "!" && $held == no ]] && { echo gone; return; }
    [[ "${4:-}" != "!" && $held == yes ]] && { echo held; return; }
    [[ $SECONDS -ge $deadline ]] && { echo "$held"; return; }
    sleep 0.25
  done
}
# The extents of the thread row of that name (a drawn row is a list item named by its sentence).
row_extents() { tree | awk -F'\t' -v name="$1" '$2 == "list item" && $3 == name { print $5; exit }'; }
announced() { names_tree | awk -F'\t' '$2 == "status bar" { print $3; exit }'; }

start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 8) -ge 8 ]] && echo yes || echo no)"

# Down the list by the wheel, then a click on a row near the middle of the list's view. The row is a
# read thread's: a click opens the thread, which marks it read, and an unread row's name would change.
first=$(last_reading | nodes_in "list item" ", " | head -1 | cut -f5)
IFS=, read -r lx ly lw lh <<<"$first"
xdotool mousemove --window "$window" $((lx + lw / 2)) $((ly + 200))
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
sleep 1
# A loaded run may read the tree before the scrolled rows are laid out: the reading is polled.
chosen_row() { tree | awk -F'\t' -v top="$((ly + 150))" '$2 == "list item" && $3 ~ /, / && $3 !~ /, Unread,/ { split($5, e, ","); if (e[2] > top) { print $3 "\t" $5; exit } }'; }
chosen=$(wait_output 40 chosen_row)
name=${chosen%%$'\t'*}
extents=${chosen#*$'\t'}
expect "a row below the top was found" yes "$([[ -n "$chosen" && "$first" != "$extents" ]] && echo yes || echo no)"
click_at "$extents"
expect "the clicked row is selected" held "$(wait_state "list item" "$name" selected)"
# The place the search must bring the row back to is where it rests once the wheel's scrolling has
# settled, which a slow build may still be finishing: two equal readings half a second apart.
settled_extents() {
  local before now deadline=$((SECONDS + 20))
  now=$(row_extents "$name")
  while :; do
    sleep 0.5
    before=$now
    now=$(row_extents "$name")
    [[ "$now" == "$before" || $SECONDS -ge $deadline ]] && break
  done
  echo "$now"
}
extents=$(settled_extents)

xdotool key slash
expect "/ puts the keyboard in the search field" held "$(wait_state text "$field" focused)"

xdotool type --delay 60 "from:"
strip=$(wait_output 40 bash -c "'$reader' tree --no-extents $pid 20 | awk -F'\t' '\$2 == \"panel\" && \$3 == \"Suggestions\" { print \"shown\"; exit }'")
expect "from: shows the suggestions" shown "$strip"
sender=$(names_tree | awk -F'\t' '$2 == "push button" && $4 == "Completes the search" { print $3; exit }')
expect "a sender is suggested" yes "$([[ -n "$sender" ]] && echo yes || echo no)"
# Rows name the people of a thread by their full or first names.
sender_name=${sender%%,*}
sender_name=${sender_name%% *}

xdotool key Tab
# The completed text names the sender's address: the results are the sender's mail, or the empty
# state says that no mail came from that address.
email=${sender#*, }
completed() {
  names_tree | awk -F'\t' -v who="$sender_name" -v email="$email" -v offered="$sender" '
    $2 == "push button" && $3 == offered { still = 1 }
    $2 == "list item" && $3 ~ /, / { n++; if (index($3, who) == 0) other = 1 }
    index($3, "No mail from \342\200\234" email) == 1 { empty = 1 }
    END { print (!still && ((n > 0 && !other) || empty)) ? "yes" : "no" }'
}
expect "Tab completes the sender" yes "$(wait_for yes completed)"
expect "the keyboard stays in the field" held "$(wait_state text "$field" focused)"

xdotool key Escape
recents=$(wait_output 40 bash -c "'$reader' tree --no-extents $pid 20 | awk -F'\t' '\$2 == \"panel\" && \$3 == \"Recent searches\" { print \"shown\"; exit }'")
expect "Escape clears the text: the recent searches show" shown "$recents"
expect "the keyboard is still in the field" held "$(wait_state text "$field" focused)"

xdotool key Escape
expect "a second Escape closes the search" "Search closed" "$(wait_for "Search closed" announced)"
expect "the thread is selected again" held "$(wait_state "list item" "$name" selected)"
# The list may still be settling into its old offset when the selection is back: the place is
# polled for, and must be the very one it had (a list laid out under the search field before the
# field's room came back once stood a few points lower).
near_place() {
  row_extents "$name" | awk -F, -v want="$extents" '{
    split(want, w, ",")
    print ($1 == w[1] && $2 == w[2] && $3 == w[3] && $4 == w[4]) ? "there" : $0 " (was " want ")" }'
}
expect "at its old place in the list" there "$(wait_for there near_place)"

# A search from a space starts narrowed to it, the chip on; a click widens the search to all mail.
work=$(tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Work, / { print $5; exit }')
[[ -n "$work" ]] && click_at "$work"
sleep 1
xdotool key slash
expect "the search from Work puts the keyboard in its field" held "$(wait_state text "Search Work" focused)"
expect "the scope chip is selected" held "$(wait_state "push button" "In Work" selected)"
chip=$(tree | awk -F'\t' '$2 == "push button" && $3 == "In Work" { print $5; exit }')
[[ -n "$chip" ]] && click_at "$chip"
expect "a click widens the search: the chip is no longer selected" gone "$(wait_state "push button" "In Work" selected !)"
expect "the prompt reads all mail again" held "$(wait_state text "$field" focused)"

finish
