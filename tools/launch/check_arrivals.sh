#!/usr/bin/env bash
# Plays scripted mail into the practice mailbox of a recording run: the new thread shows in the
# list, the script's Archive answer to its notification reaches the relay, so it leaves the list,
# and the dump goes to "velmo-delivered.txt", the user's alone. A thread in a space notifies only
# when the notification settings have an entry for that space, which a fresh practice run has not,
# so the post is checked on a sign-in code, which is in no space.
# Usage: run_under_xvfb dbus-run-session -- check_arrivals.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
record="$XDG_RUNTIME_DIR/velmo/velmo-notifications.txt"
delivered="$XDG_RUNTIME_DIR/velmo/velmo-delivered.txt"
trap 'stop_velmo; rm -rf "$home"' EXIT

rows() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / { print $2 }'; }
arrived() { rows | grep -ci 'draft of the proposal'; }
posts() { grep -c "^post alert thread/[^ ]*/arrival-1 " "$record" 2>/dev/null; }

start_velmo --scenario=small --window-size=1000x640 --notifications=record \
  --arrivals="mail wait:3 do:archive dump"
expect "the new mail's row shows in the practice list" 1 "$(wait_for 1 arrived)"
expect "the script's Archive reaches the relay" 1 \
  "$(wait_for 1 grep -c '^action from a notification: Archive arrival-1$' "$record")"
expect "its row left the list" 0 "$(wait_for 0 arrived)"
expect "the dump was written" yes "$(wait_for yes sh -c "grep -q '^launcher badge: ' '$delivered' && echo yes")"
expect "the dump is the user's alone" 600 "$(stat -c %a "$delivered")"
stop_velmo

rm -f "$record"
start_velmo --scenario=small --window-size=1000x640 --notifications=record --arrivals="code wait:3 do:archive"
expect "the sign-in code is one alert post" 1 "$(wait_for 1 posts)"
expect "its notification is withdrawn once archived" 1 \
  "$(wait_for 1 grep -c '^withdraw thread/[^ ]*/arrival-1$' "$record")"
stop_velmo

finish
