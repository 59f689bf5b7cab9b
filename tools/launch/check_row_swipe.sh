#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and swipes the first thread row with two
# fingers through a launch script: xdotool makes no smooth scrolls, so the script hands the
# samples to the list's scroll handling in process. A first run only finds where the rows stand.
# The second run's script first moves the row a few points right and lifts (below the threshold
# and too short for a flick: nothing happens), then swipes it 60 % of its width right: the thread
# is archived, its row leaves the "Threads" list and the undo pill offers it back; Ctrl+Z does.
# Usage: run_under_xvfb dbus-run-session -- check_row_swipe.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The first two thread rows on screen, one a line: the sentence without its time (the practice
# mailbox dates its mail from now, so "49 min" turns into "50 min") and the extents, tab-separated.
thread_rows() {
  tree | awk -F'\t' '$2 == "list item" && $3 ~ /, / { split($5, e, ","); if (e[4] >= 36) {
    s = $3; sub(/, [^,]*$/, "", s); print s "\t" $5; if (++n == 2) exit } }'
}
# One reading of the tree: the undo pill ("Archived|Undo" or "none"), then for each sentence given
# ("|"-separated) "listed" or "none" as the thread list shows a row of it, space-separated.
seen() {
  names_tree | awk -F'\t' -v wanted="$*" '
    BEGIN { n = split(wanted, w, "|") }
    $2 == "list item" { s = $3; sub(/, [^,]*$/, "", s); listed[s] = 1 }
    $2 == "label" && $3 == "Archived" { label = $3 }
    $2 == "push button" && $3 == "Undo" { button = $3 }
    END {
      printf "%s", (label != "" && button != "" ? label "|" button : "none")
      for (i = 1; i <= n; i++) printf " %s", (w[i] in listed ? "listed" : "none")
      print ""
    }'
}

# Where the rows stand, from a run like the scripted one but with nothing to play.
start_velmo --window-size=1280x800 --test-harness --script=wait:1
rows=""
for _ in $(seq 1 80); do
  rows=$(thread_rows)
  [[ $(grep -c . <<<"$rows") -ge 2 ]] && break
  sleep 0.25
done
stop_velmo
expect "two thread rows are shown" 2 "$(grep -c . <<<"$rows")"
[[ $failures -eq 0 ]] || { finish; exit; }
first=$(sed -n 1p <<<"$rows")
second=$(sed -n 2p <<<"$rows")
IFS=, read -r fx fy fw fh <<<"${first#*$'\t'}"
first=${first%%$'\t'*}
second=${second%%$'\t'*}
x=$((fx + fw / 2))
y=$((fy + fh / 2))
short=$(awk -v w="$fw" 'BEGIN { printf "%.4f", 16 / w }')

# The script starts 0.6 s after the session shows, about when the first thread row is drawn (the
# start-up line says when), and swipes $lead seconds after that: the rows are there by then.
lead=8
start_velmo --window-size=1280x800 --test-harness --script="wait:$lead swipe:$x,$y,$short,lift wait:1.5 swipe:$x,$y,0.6,lift"
shown=""
for _ in $(seq 1 300); do
  grep -q "cold start to first thread row" "$home/stderr" && { shown=$EPOCHREALTIME; break; }
  sleep 0.1
done
expect "the rows show" yes "$([[ -n "$shown" ]] && echo yes || echo no)"
[[ -n "$shown" ]] || { finish; exit; }
timeout 10 xdotool windowfocus --sync "$window"
# The long swipe lets go about lead + 2 s after the rows show. A reading of the tree while the row
# departs is read again, for seconds, and the undo offer lasts ten: the polls start once the
# departure is over.
sleep "$(awk -v shown="$shown" -v now="$EPOCHREALTIME" -v lead="$lead" 'BEGIN { d = shown + lead + 3.5 - now; print (d > 0 ? d : 0) }')"

# The long swipe archives the first thread: its row leaves the list and the undo pill offers it
# back. Had the short swipe before it archived the first row, the long one would have taken the
# second. Ctrl+Z is pressed at once.
expect "the swiped row left the list under the undo pill, the one below stays" "Archived|Undo none listed" \
  "$(wait_for "Archived|Undo none listed" seen "$first|$second")"
xdotool key ctrl+z
expect "Ctrl+Z brings the row back" "none listed" "$(wait_for "none listed" seen "$first")"

finish
