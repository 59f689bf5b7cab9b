#!/usr/bin/env bash
# Starts the application on the practice mailbox with its first thread selected, under the X server
# of run_under_xvfb and its session bus, and checks the reading pane as a screen reader meets it:
# a group named "Thread" holding the thread's subject as a heading.
# Usage: run_under_xvfb dbus-run-session -- check_thread_pane.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The names of the headings inside the first panel named "Thread", one a line; "none" without the panel.
thread_headings() {
  tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "heading" { print $3 }
    !inside && $2 == "panel" && $3 == "Thread" { inside = 1; depth = $1; found = 1 }
    END { if (!found) print "none" }'
}

GTK_A11Y=atspi "$velmo" --window-size=1280x800 --open-thread=0 2>"$home/stderr" &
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
# With a thread open the empty state is gone.
expect "no empty state beside the thread" none \
  "$(tree | awk -F'\t' '$3 == "No thread open" { found = 1 } END { print found ? "found" : "none" }')"

finish
