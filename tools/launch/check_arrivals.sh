#!/usr/bin/env bash
# Plays scripted mail into the practice mailbox of a recording run: the new thread shows in the
# list, is posted once in its space's group, the script's Archive answer to its notification
# reaches the relay, so it leaves the list and its post is withdrawn, and the dump goes to
# "velmo-delivered.txt", the user's alone. A burst of five is one summary of the four in the
# first space and one single post in the second.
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
count() { grep -cE "$1" "$record" 2>/dev/null; }
# The group of the first post line matching $1.
group_of() { grep -E "$1" "$record" 2>/dev/null | head -1 | sed -E 's/.* group=([^ ]*) .*/\1/'; }

start_velmo --scenario=small --window-size=1000x640 --notifications=record \
  --arrivals="mail wait:1 do:archive dump"
expect "the new mail's row shows in the practice list" 1 "$(wait_for 1 arrived)"
expect "the script's Archive reaches the relay" 1 \
  "$(wait_for 1 count '^action from a notification: Archive arrival-1$')"
expect "its row left the list" 0 "$(wait_for 0 arrived)"
expect "the new mail is one alert post with three actions" 1 \
  "$(count '^post alert thread/[^ ]*/arrival-1 group=space/[^ ]+ sound=(true|false) actions=3 ')"
expect "no other post went out" 1 "$(count '^(post|update) ')"
expect "its notification is withdrawn once archived" 1 "$(wait_for 1 count '^withdraw thread/[^ ]*/arrival-1$')"
expect "the dump was written" yes "$(wait_for yes sh -c "grep -q '^launcher badge: ' '$delivered' && echo yes")"
expect "the dump is the user's alone" 600 "$(stat -c %a "$delivered")"
expect "in the private folder" 700 "$(stat -c %a "$(dirname "$delivered")")"
first_space=$(group_of '^post alert thread/[^ ]*/arrival-1 ')
stop_velmo

rm -f "$record"
start_velmo --scenario=small --window-size=1000x640 --notifications=record --arrivals="burst"
expect "the burst is one summary" 1 "$(wait_for 1 count '^post alert summary/')"
expect "and one single post" 1 "$(wait_for 1 count '^post alert thread/')"
expect "the summary counts four" 1 "$(count '^post alert summary/[^ ]* .* text=4 new threads')"
expect "the summary is the first space's, as the single mail's post was" "$first_space" \
  "$(group_of '^post alert summary/')"
single_space=$(group_of '^post alert thread/[^ ]*/arrival-5 ')
expect "the single post is the fifth thread's, in another space" yes \
  "$([[ $single_space == space/* && $single_space != "$first_space" ]] && echo yes)"
stop_velmo

finish
