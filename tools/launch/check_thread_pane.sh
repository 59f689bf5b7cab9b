#!/usr/bin/env bash
# Starts the application on the practice mailbox with its first thread selected, under the X server
# of run_under_xvfb and its session bus, and checks the reading pane as a screen reader meets it:
# a group named "Thread" holding the thread's subject as a heading, the subject of the list's
# selected row, and its first message as a group "Message 1, SENDER, DATE" with the body's text drawn in it.
# Then, from the keyboard alone, Space on a thread's earlier-messages line puts the keyboard, with
# its ring, on the first message it shows rather than on the thread's heading.
# Usage: run_under_xvfb dbus-run-session -- check_thread_pane.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/walk_steps.sh"

# The names of the headings inside the first panel named "Thread", one a line; "none" without the panel.
thread_headings() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "heading" { print $3 }
    !inside && $2 == "panel" && $3 == "Thread" { inside = 1; depth = $1; found = 1 }
    END { if (!found) print "none" }'
}

GTK_A11Y=atspi "$velmo" --onboarding=never --window-size=1280x800 --open-thread=0 2>"$home/stderr" &
pid=$!
headings="none"
# The list's first snapshot selects the row; the pane shows it a frame later.
for _ in $(seq 1 120); do
  headings=$(thread_headings)
  [[ "$headings" != none && -n "$headings" ]] && break
  sleep 0.25
done
[[ "$headings" == none ]] && cat "$home/stderr"
expect "a Thread group" yes "$([[ "$headings" != none ]] && echo yes || echo no)"
expect "one heading in it" 1 "$(printf '%s\n' "$headings" | grep -c .)"
echo "the thread's heading: $headings"
# The list's selected row is the open thread's.
selected_row() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / && $3 == "selected" { print $2; exit }'; }
selected_row=$(wait_output 40 selected_row)
echo "the selected row: $selected_row"
expect "the selected row names the subject" yes "$([[ -n "$headings" && "$selected_row" == *", $headings, "* ]] && echo yes || echo no)"
# The first message's card: its header, and its body drawn as text (the longest label in the card).
# The heading can be in the tree before the card is, and the card before its body is drawn.
first_card() {
  tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "label" && length($3) > length(body) { body = $3; box = $5 }
    !inside && $2 == "panel" && $3 ~ /^Message 1, [^,]+, / { inside = 1; depth = $1; name = $3 }
    END { if (name != "") print name "\t" body "\t" box }'
}
card_body=""
card_box=""
for _ in $(seq 1 40); do
  card=$(first_card)
  IFS=$'\t' read -r card_name card_body card_box <<<"$card"
  [[ ${#card_body} -ge 20 ]] && awk -F, '{ exit !($3 > 0 && $4 > 0) }' <<<"${card_box:-0,0,0,0}" && break
  sleep 0.25
done
echo "the first message: $card"
expect "the first message's card" yes "$([[ "$card_name" =~ ^Message\ 1,\ [^,]+,\ [A-Z][a-z]+\ [0-9]+ ]] && echo yes || echo no)"
expect "its body's text" yes "$([[ ${#card_body} -ge 20 ]] && echo yes || echo no)"
expect "drawn on screen" yes "$(awk -F, '{ print ($3 > 0 && $4 > 0) ? "yes" : "no" }' <<<"${card_box:-0,0,0,0}")"
# With a thread open the empty state is gone.
expect "no empty state beside the thread" none \
  "$(tree | awk -F'\t' '$3 == "No thread open" { found = 1 } END { print found ? "found" : "none" }')"

# A thread whose four read messages wait behind the earlier line. The keyboard is in the window
# once a row holds it; Tab goes on from there into the reading pane.
stop_velmo
start_velmo --window-size=1280x800 --thread=englishReplies
timeout 10 xdotool windowfocus --sync "$window"
expect "the earlier line" 1 "$(wait_count "push button" '^4 earlier messages$' 1)"
expect "Tab reaches the earlier line" reached "$(until_holder Tab $'push button\t4 earlier messages' 60)"
line=$(holder)
xdotool key space
expect "Space shows the earlier messages" 5 "$(wait_count panel '^Message [0-9]+, ' 5)"
# The first message's card, and the node that holds the keyboard once the line has gone.
message_box=$(last_reading | nodes_in panel '^Message 1, ' | head -1 | cut -f5)
at=$(holder_after "$line")
# Inside the card when its extents lie within the card's.
inside() {  # extents, extents of the card
  awk -v a="$1" -v b="$2" 'BEGIN {
    split(a, p, ","); split(b, q, ",")
    print (p[3] > 0 && p[1] >= q[1] && p[2] >= q[2] && p[1] + p[3] <= q[1] + q[3] && p[2] + p[4] <= q[2] + q[4]) ? "yes" : "no"
  }'
}
expect "the keyboard goes to the first message shown" yes \
  "$([[ -n "$message_box" && "$at" != heading$'\t'* && "$(inside "${at##*$'\t'}" "$message_box")" == yes ]] && echo yes || echo "no: ${at%$'\t'*} ($message_box)")"
expect "with its ring" drawn "$(ring_follows "${at##*$'\t'}" "")"

finish
