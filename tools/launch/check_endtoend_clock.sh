#!/usr/bin/env bash
# A send across a wall clock set back, end to end over the loopback Google and Gmail of
# fake_sign_in_services (tools/launch/endtoend_session.sh): the application's wall clock, and only
# its wall clock, is moved by the preload tools/wall-shift, as when the system's time is set while
# it runs. A new mail sent with its undo time of ten seconds, the clock put back an hour two
# seconds in: the send button's countdown runs on without a jump, and the mail still reaches Gmail
# once the undo time has run out (within a margin for a loaded machine), once, and its row in the
# store is done. A second mail counted down in the main window's pill across the clock set a day
# forward keeps seconds within its undo time.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_clock.sh path/to/velmo path/to/fake_sign_in_services path/to/wall_shift.so
source "$(dirname "$0")/endtoend_session.sh"
shifter=$3
[[ -f "$shifter" ]] || { echo "FAIL: no wall clock preload at $shifter"; exit 1; }

# The application alone runs with the preload; the seconds its wall clock is off are in $shift_file.
shift_file=$home/wall-shift
echo 0 >"$shift_file"
velmo_binary=$velmo
velmo=$home/velmo-shifted
printf '#!/bin/sh\nLD_PRELOAD="%s" VELMO_WALL_SHIFT_FILE="%s" exec "%s" "$@"\n' "$shifter" "$shift_file" "$velmo_binary" >"$velmo"
chmod +x "$velmo"

add_account "Lunch on Friday?"
timeout 10 xdotool windowfocus --sync "$window"

mails=$home/sent
mkdir -p "$mails"
sent_count() { ask "sent $mails"; }
focused() { wait_state text "$1" focused; }
send_button() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print $3; exit }'; }
send_state() { sql "SELECT state FROM pending_action WHERE kind = 'send'"; }

expect "C opens a new mail" 1 "$(new_mail)"
expect "with the keyboard in To" held "$(focused To)"
type_text 'bea@example.org, '
xdotool key Return
expect "Return goes on to the subject" held "$(focused Subject)"
type_text "Across the clock"
xdotool key Return
type_text "Sent while the clock went back."
xdotool key ctrl+Return
sent_at=$SECONDS
expect "the send button counts down" yes "$([[ -n "$(wait_output 80 send_button)" ]] && echo yes || echo no)"
expect "the send waits in the store" queued "$(wait_for queued send_state)"

# Two seconds into the undo time the clock goes back an hour.
sleep 2
echo -3600 >"$shift_file"
# The countdown runs on as the undo time does, rather than jumping by the hour.
sleep 1
seconds_left() { send_button | sed -n 's/^Undo send, sending in \([0-9]*\) s$/\1/p'; }
left=$(seconds_left)
expect "the countdown still reads under ten seconds" yes "$([[ -n "$left" && "$left" -lt 10 ]] && echo yes || echo "no: ${left:-no countdown}")"
# Ten seconds of undo time and twenty for a loaded machine; before the mail went only once the
# clock had come back to its old time, an hour later.
expect "the mail reaches Gmail within its undo time and a margin" 1 "$(wait_long 1 120 sent_count)"
expect "sent $((SECONDS - sent_at)) s after Ctrl+Return, within 30 s" yes "$([[ $((SECONDS - sent_at)) -le 30 ]] && echo yes || echo no)"
expect "its row is done" "done" "$(wait_for "done" send_state)"
expect "no other mail reached Gmail" 1 "$(sent_count)"

# A second mail, its composer closed in its undo time so that the main window's pill counts it
# down, and the clock set right and then a day forward: the pill's seconds stay within the undo
# time rather than reading 0 or "Sending…" for the rest of it.
echo 0 >"$shift_file"
pill_seconds() {
  names_tree | awk -F'\t' '$3 ~ /^Sending in [0-9]+ s/ && index($3, "Across the day") { sub(/^Sending in /, "", $3); sub(/ s.*$/, "", $3); print $3; exit }'
}
expect "C opens another new mail" 1 "$(new_mail)"
expect "with the keyboard in To" held "$(focused To)"
type_text 'bea@example.org, '
xdotool key Return
expect "Return goes on to the subject" held "$(focused Subject)"
type_text "Across the day"
xdotool key Return
type_text "Sent while the clock went a day forward."
xdotool key ctrl+Return
expect "its send button counts down" yes "$([[ -n "$(wait_output 80 send_button)" ]] && echo yes || echo no)"
xdotool key Escape
expect "the pill counts the mail down" yes "$([[ -n "$(wait_output 80 pill_seconds)" ]] && echo yes || echo no)"
echo 86400 >"$shift_file"
# Read over the next seconds, past the pill's once-a-second ask: each read counts down still.
sleep 1
read_seconds=""
for _ in 1 2 3; do
  left=$(pill_seconds)
  [[ -n "$left" && "$left" -ge 1 && "$left" -lt 10 ]] || read_seconds="no: ${left:-no countdown}"
  sleep 0.5
done
expect "the pill's seconds stay within the undo time" yes "${read_seconds:-yes}"
expect "the second mail reaches Gmail" 2 "$(wait_long 2 120 sent_count)"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
