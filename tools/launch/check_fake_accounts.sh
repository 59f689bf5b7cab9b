#!/usr/bin/env bash
# Starts the application with two fake accounts and a fresh home under the X server of
# run_under_xvfb and its session bus, and checks that the window opens on the practice mailbox and
# moves, once and only once, to the fake accounts' stored mailbox when their runtime has started:
# the session says so on standard error with its generation. Then J and A archive the first row,
# which reaches the in-memory Gmail exactly once: each change a fake mailbox receives is logged
# ("fake ADDRESS received modify:THREAD:+[]-[INBOX]"). A click opens the sample thread whose sender
# asked for a read receipt and a click on its "Send receipt" sends one receipt, once its undo time
# has passed, after which the card no longer asks. Last, the input script's "fake:deliver" puts a
# new mail into the primary mailbox ("fake ADDRESS delivered THREAD"), and its row shows in the list
# without the session starting again.
# Usage: run_under_xvfb dbus-run-session -- check_fake_accounts.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

switches() { grep -c "The session shows the accounts' stored mailbox" "$home/stderr"; }

# The delivery comes once the receipt has reached Gmail, the last click done: a row showing up
# while another is clicked would only make that click miss. Each stage has the script's own
# deadline for an "until" step: the switch, the archive, then the receipt.
start_velmo --fake-account=two --window-size=1280x800 --test-harness \
  --script "until:log=shows_the_accounts'_stored_mailbox until:log=received_modify until:log=received_send fake:deliver"
frame=$("$reader" tree "$pid" 20 | awk -F'\t' '$2 == "frame" { print $3; exit }')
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
rows() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / { print $2 }'; }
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
pill() { names_tree | awk -F'\t' '$2 == "label" && $3 == "Archived" { found = 1 } END { print found ? "shown" : "none" }'; }
shown=none
for _ in 1 2 3; do
  xdotool key j a
  shown=$(wait_for shown pill)
  [[ "$shown" == shown || "$(archives)" -ge 1 ]] && break
done
expect "J and A archive a row, with its undo pill" shown "$shown"
# Waits up to $2 quarter seconds for the counter $1 to reach one, then five seconds more in which a
# second sending would show: "reached" and "once" say what each of the two expectations checks.
reaches_once() {
  local counter=$1 tries=$2 reached=$3 once=$4
  for _ in $(seq 1 "$tries"); do
    [[ "$($counter)" -ge 1 ]] && break
    sleep 0.25
  done
  expect "$reached" 1 "$($counter)"
  local watch_until=$((SECONDS + 5))
  while [[ $SECONDS -lt $watch_until ]]; do sleep 0.5; done
  expect "$once" 1 "$($counter)"
}
reaches_once archives 160 "the archive reached Gmail" "exactly once"
expect "and nothing else" 1 "$(received | grep -c .)"

# The sample thread "Planning the offsite" asks for a read receipt in both mailboxes; the first of
# its rows is clicked until the reading pane shows it (the list may move under the pointer).
sends() { received | grep -c ' received send$'; }
# The heading inside the panel "Thread", "none" without one. The whole tree is read: a reader that
# stops early breaks the tree tool's pipe.
pane_heading() {
  tree | awk -F'\t' '
    done { next }
    inside && $1 <= depth { done = 1; next }
    inside && $2 == "heading" { print $3; found = 1; done = 1; next }
    !inside && $2 == "panel" && $3 == "Thread" { inside = 1; depth = $1 }
    END { if (!found) print "none" }'
}
asking_row() {
  "$reader" places "$pid" Threads 20 |
    awk -F'\t' '!found && $1 == "list item" && $2 ~ /, Planning the offsite, / { print $4; found = 1 }'
}
heading=none
for _ in 1 2 3; do
  row=$(asking_row)
  [[ -n "$row" ]] || { sleep 0.5; continue; }
  click_at "$row"
  heading=$(wait_for "Planning the offsite" pane_heading)
  [[ "$heading" == "Planning the offsite" ]] && break
done
expect "a click opens the thread that asks for a receipt" "Planning the offsite" "$heading"
receipt_button() { nodes "push button" '^Send receipt$' | awk -F'\t' '!found { print $5; found = 1 }'; }
expect "its card offers to send a receipt" 1 "$(wait_count "push button" '^Send receipt$' 1)"
button=$(receipt_button)
expect "no receipt was sent before the click" 0 "$(sends)"
[[ -n "$button" ]] && click_at "$button"
# The receipt waits out its undo time (ten seconds) before it goes.
reaches_once sends 240 "the click sent the receipt" "exactly one receipt"
asking() {
  tree | awk -F'\t' '($2 == "push button" && $3 == "Send receipt") || $3 == "The sender asked for a read receipt"' | grep -c .
}
expect "the card no longer asks for a receipt" 0 "$(wait_for 0 asking)"
expect "the pane still shows the thread" "Planning the offsite" "$(pane_heading)"

# The delivery: logged by the fake mailboxes once, after the switch, and listed without a restart.
deliveries() { grep -c "fake [^ ]* delivered arrival-1$" "$home/stderr"; }
for _ in $(seq 1 120); do
  [[ "$(deliveries)" -ge 1 ]] && break
  sleep 0.25
done
expect "the script delivered one new mail" 1 "$(deliveries)"
switched_line=$(grep -n "The session shows the accounts' stored mailbox" "$home/stderr" | head -1 | cut -d: -f1)
delivered_line=$(grep -n "delivered arrival-1$" "$home/stderr" | head -1 | cut -d: -f1)
expect "it came after the switch" yes "$([[ ${delivered_line:-0} -gt ${switched_line:-0} ]] && echo yes || echo no)"
arrived() { rows | grep -c ', Just arrived: draft of the proposal, '; }
expect "its row shows in the list" 1 "$(wait_for 1 arrived)"
# The session moves to a new generation only by a switch, which it logs.
expect "without another switch" 1 "$(switches)"
kill -0 "$pid" 2>/dev/null && running=yes || running=no
expect "still running after the arrival" yes "$running"
received

finish
