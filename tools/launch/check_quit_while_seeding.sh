#!/usr/bin/env bash
# Quits the application through its Quit action (what the primary menu's Quit does) while the
# practice mailbox is still at work: right after the start, and right after J and A, when the
# practice engine builds its store and seeds the archived thread on its workers. Each run must end
# within 20 s with status 0 and leave no sanitizer report and no GLib or GTK critical on its standard
# error: work still queued on the workers must not outlive what it reads.
# Usage: run_under_xvfb dbus-run-session -- check_quit_while_seeding.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The pause after the input, in seconds: none, while the store is opened, while the thread is seeded.
for pause in start 0 0.05 0.2 0.6; do
  : >"$home/stderr"
  start_velmo --window-size=1280x800
  if [[ "$pause" != start ]]; then
    timeout 10 xdotool windowfocus --sync "$window"
    # The list fills on the practice mailbox's own time: J until a row is read, then A.
    wait_count "list item" ', ' 1 >/dev/null
    xdotool key j a
    sleep "$pause"
  fi
  quit_action
  wait_end
  expect "a quit ($pause) ends with status 0" 0 "$ended"
  expect "a quit ($pause) leaves no report" 0 "$(reports)"
  stop_velmo
done
finish
