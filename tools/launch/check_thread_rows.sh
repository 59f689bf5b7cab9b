#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) and
# reads its thread rows as a screen reader meets them: each drawn row is a list item named by its
# row's sentence ("Ann Lee, Lunch on Friday, 9:41 AM"); J selects a thread, whose row then reads as
# selected while the next one does not. The first drawn row writes the cold-start line into the
# private diagnostics folder. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_thread_rows.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The names of the thread rows on screen, one a line (a row's sentence always holds ", ").
row_names() { names_tree | awk -F'\t' '$2 == "list item" && $3 ~ /, / { print $3 }'; }
row_count() { row_names | wc -l | tr -d ' '; }
row_states() { "$reader" states "$pid" "list item" "$1" 10; }
has_state() {  # states, state
  [[ " $1 " == *" $2 "* ]] && echo yes || echo no
}
# The cold-start line's words before its figures, which the poll can match as they stand.
coldstart_line() {
  local file
  for file in "${XDG_RUNTIME_DIR:-/nonexistent}/velmo/velmo-coldstart.txt" "$XDG_CACHE_HOME/velmo/diagnostics/velmo-coldstart.txt"; do
    [[ -f "$file" ]] && { head -c 32 "$file"; echo; return; }
  done
  echo none
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"

# The practice mailbox fills the list on its own time.
count=0
deadline=$((SECONDS + 30))
while [[ $SECONDS -lt $deadline ]]; do
  count=$(row_count)
  [[ $count -ge 3 ]] && break
  sleep 0.5
done
expect "the practice threads are read as named rows" yes "$([[ $count -ge 3 ]] && echo yes || echo no)"
expect "the first drawn row wrote the cold-start line" "cold start to first thread row: " \
  "$(wait_for "cold start to first thread row: " coldstart_line)"

first=$(row_names | head -1)
second=$(row_names | sed -n 2p)
echo "rows: $first | $second"
selected=no
for _ in $(seq 1 20); do
  xdotool key j
  selected=$(has_state "$(row_states "$first")" selected)
  [[ "$selected" == yes ]] && break
  xdotool key k
  sleep 0.25
done
expect "J's row reads as selected" yes "$selected"
expect "the next row does not" no "$(has_state "$(row_states "$second")" selected)"

finish
