#!/usr/bin/env bash
# Starts the application with two fake accounts and a fresh home under the X server of
# run_under_xvfb and its session bus, and checks that the window opens on the practice mailbox and
# moves, once and only once, to the fake accounts' stored mailbox when their runtime has started:
# the session says so on standard error with its generation. Then J and A archive the first row,
# which reaches the in-memory Gmail exactly once: each change a fake mailbox receives is logged
# ("fake ADDRESS received modify:THREAD:+[]-[INBOX]").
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

# The changes the fake mailboxes received, one a line.
received() { grep -o 'fake [^ ]* received .*' "$home/stderr"; }
archives() { received | grep -c -- '-\[INBOX\]$'; }
rows() { /usr/bin/python3 "$places_tool" "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / { print $2 }'; }
timeout 10 xdotool windowfocus --sync "$window"
count=0
for _ in $(seq 1 80); do
  count=$(rows | grep -c .)
  [[ $count -ge 1 ]] && break
  sleep 0.25
done
expect "the accounts' rows are listed" yes "$([[ $count -ge 1 ]] && echo yes || echo no)"
expect "nothing changed in Gmail yet" 0 "$(received | grep -c .)"
# J and A archive the first row, which the undo pill then offers (a scripted run does not own the
# application's bus name, so the pill is read rather than the window's undo action). The keys are
# pressed again only while nothing was archived.
pill() { tree | awk -F'\t' '$2 == "label" && $3 == "Archived" { found = 1 } END { print found ? "shown" : "none" }'; }
shown=none
for _ in 1 2 3; do
  xdotool key j a
  shown=$(wait_for shown pill)
  [[ "$shown" == shown || "$(archives)" -ge 1 ]] && break
done
expect "J and A archive a row, with its undo pill" shown "$shown"
for _ in $(seq 1 160); do
  [[ "$(archives)" -ge 1 ]] && break
  sleep 0.25
done
expect "the archive reached Gmail" 1 "$(archives)"
# Five more seconds in which a second sending of it would show.
watch_until=$((SECONDS + 5))
while [[ $SECONDS -lt $watch_until ]]; do sleep 0.5; done
expect "exactly once" 1 "$(archives)"
expect "and nothing else" 1 "$(received | grep -c .)"
received

finish
