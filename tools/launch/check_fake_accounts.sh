#!/usr/bin/env bash
# Starts the application with two fake accounts and a fresh home under the X server of
# run_under_xvfb and its session bus, and checks that the window opens on the practice mailbox and
# moves, once and only once, to the fake accounts' stored mailbox when their runtime has started:
# the session says so on standard error with its generation.
# Usage: run_under_xvfb dbus-run-session -- check_fake_accounts.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

switches() { grep -c "The session shows the accounts' stored mailbox" "$home/stderr"; }

start_velmo --fake-account=two --window-size=1280x800
frame=$(/usr/bin/python3 "$tree_tool" "$pid" 20 | awk -F'\t' '$2 == "frame" { print $3; exit }')
expect "the window is heard" Velmo "$frame"

# The fake sign-in runs in the background; its end moves the session, up to 40 s on a busy machine.
for _ in $(seq 1 160); do
  [[ "$(switches)" -ge 1 ]] && break
  sleep 0.25
done
expect "one switch" 1 "$(switches)"
expect "from the practice mailbox, at generation 1" 1 \
  "$(grep -c "stored mailbox, leaving the practice mailbox: generation 1$" "$home/stderr")"
kill -0 "$pid" 2>/dev/null && running=yes || running=no
expect "still running" yes "$running"

finish
