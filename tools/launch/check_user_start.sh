#!/usr/bin/env bash
# Starts the application as a user does, with no option at all and GTK's own choice of drawing
# (run_under_xvfb --as-a-user: no software-only override), on a fresh profile, then quits it through
# its Quit action once its window shows. It must end with status 0 and leave no sanitizer report:
# in the sanitizer build the leak checker runs over the whole life of the process.
# Usage: run_under_xvfb --as-a-user dbus-run-session -- check_user_start.sh path/to/velmo
set -uo pipefail
# The sanitizers' own options of the pass, which window_check.sh sets aside for the other checks.
pass_asan_options=${ASAN_OPTIONS:-}
source "$(dirname "$0")/window_check.sh"
export ASAN_OPTIONS=$pass_asan_options

"$velmo" 2>>"$home/stderr" &
pid=$!
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.25
done
expect "the window shows" yes "$([[ -n "$window" ]] && echo yes || echo no)"
quit_action
wait_end
expect "the quit ends with status 0" 0 "$ended"
expect "the quit leaves no report" 0 "$(reports)"
stop_velmo
finish
