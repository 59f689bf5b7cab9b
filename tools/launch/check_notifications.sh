#!/usr/bin/env bash
# Starts the application with two fake accounts beside python3-dbusmock's notification daemon on
# the session bus of run_under_xvfb, with its window never given the focus, and has the input
# script deliver one new mail to the primary fake mailbox. The new Must-see thread reaches the
# daemon as one Notify; the daemon then reports its Archive button, which archives the row in the
# window and reaches the fake Gmail once ("fake ADDRESS received modify:THREAD:+[]-[INBOX]"). A
# second run with --notifications=record sends the daemon nothing and writes the post to
# "velmo-notifications.txt" in the private diagnostics folder instead.
# Usage: run_under_xvfb dbus-run-session -- check_notifications.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
daemon_tool="/usr/bin/python3 $here/notification_daemon.py"
# GLib would take a desktop's own notification service first; this check speaks to the daemon.
export GNOTIFICATION_BACKEND=freedesktop
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

/usr/bin/python3 -m dbusmock --session -t notification_daemon -p '{"capabilities": "body actions"}' \
  >"$home/daemon.log" 2>&1 &
daemon=$!
trap 'stop_velmo; kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$home"' EXIT
expect "the notification daemon runs" yes "$(wait_for yes $daemon_tool owned)"

rows() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / { print $2 }'; }
arrived() { rows | grep -c ', Just arrived: draft of the proposal, '; }
received() { grep -o 'fake [^ ]* received .*' "$home/stderr"; }
archives() { received | grep -c 'modify:arrival-1:+\[\]-\[INBOX\]$'; }

# Without a window manager the pointer's window counts as focused: the pointer starts outside the
# window's 1000 x 640 and the focus leaves it, so the window is not active. A slow start can map
# the window after the focus moved, so each look at the list moves it away again.
root_window=$(xwininfo -root | awk '/Window id/ { print $4 }')
away() {
  xdotool mousemove 1270 790
  xdotool windowfocus "$root_window" 2>/dev/null
}
away
start_velmo --fake-account=two --window-size=1000x640 --test-harness --script "wait:3 fake:deliver"
away
arrived_away() {
  away
  arrived
}
expect "the new mail's row shows in the list" 1 "$(wait_long 1 240 arrived_away)"
notified() { $daemon_tool count; }
expect "the inactive window's new Must-see mail is one notification" 1 "$(wait_long 1 120 notified)"
# Read whole before the match: grep -q stops at the first line, and under pipefail the tool's
# broken pipe on the next one would fail the match.
buttons=$($daemon_tool buttons 1)
expect "with an Archive button" yes "$(grep -qx Archive <<<"$buttons" && echo yes || echo no)"
expect "nothing was archived yet" 0 "$(archives)"

$daemon_tool press 1 Archive
expect "the Archive button reaches the fake Gmail" 1 "$(wait_long 1 120 archives)"
expect "its row left the window" 0 "$(wait_for 0 arrived)"
sleep 2
expect "once" 1 "$(archives)"
expect "one notification in all" 1 "$(notified)"
stop_velmo

# The recording run: the daemon hears nothing more, the file has the post.
record="$XDG_RUNTIME_DIR/velmo/velmo-notifications.txt"
[[ $failures -eq 0 ]] || { echo "the first run's standard error:"; tail -30 "$home/stderr"; }
: >"$home/stderr"
start_velmo --fake-account=two --window-size=1280x800 --notifications=record --test-harness --script "wait:3 fake:deliver"
posted() { grep -c '^post alert thread/[^ ]*/arrival-1 ' "$record" 2>/dev/null; }
expect "the recording has the new mail's post" 1 "$(wait_long 1 240 posted)"
expect "the daemon got nothing from it" 1 "$(notified)"
expect "the last line says what is on display" yes \
  "$(tail -1 "$record" | grep -q '^on display: .*arrival-1' && echo yes || echo no)"
stop_velmo

finish
