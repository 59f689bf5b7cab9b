#!/usr/bin/env bash
# Gmail that takes requests and never answers, end to end: the real application over the loopback
# Google and Gmail of fake_sign_in_services (tools/launch/endtoend_session.sh). After the account is
# added through Settings and its mail synced, the loopback Gmail stalls: within 40 s the window
# says what it says when Gmail refuses connections, and no longer "Up to date"; a new mail sent
# meanwhile waits in the outgoing pill and reaches nothing. Gmail answers again: within 30 s the
# mail reaches Gmail, once, and no change reached Gmail twice.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_stall.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
offline_line="Offline. Showing saved mail."
waiting_line="Sends when you are back online."
# "shown" while a drawn line reads the text (the live region keeps its last announcement, which is
# no line of the window).
# "shown" once the line shows within that many seconds; else what was read and when.
shown_within() {  # seconds text
  local started=$SECONDS got
  got=$(wait_slow shown 100 shown_line "$2")
  [[ "$got" == shown && $((SECONDS - started)) -le $1 ]] && echo shown || echo "$got after $((SECONDS - started)) s"
}
# The count of sends once it reaches 1 within that many seconds; else what was read and when.
sent_within() {  # seconds
  local started=$SECONDS got
  got=$(wait_slow 1 100 sends)
  [[ "$got" == 1 && $((SECONDS - started)) -le $1 ]] && echo 1 || echo "$got after $((SECONDS - started)) s"
}

add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"
expect "the window is online at first" none "$(shown_line "$offline_line")"

# The loopback Gmail takes every request and answers none.
expect "Gmail stalls" stalling "$(ask stall)"
expect "within 40 s the window says it is offline, as for a refusal" shown "$(shown_within 40 "$offline_line")"
expect "and not that it is up to date" none "$(shown_line "Up to date")"

xdotool key c
expect "with the keyboard in To" held "$(wait_state text To focused)"
xdotool type --delay 40 'bo@example.org, '
xdotool key Return
expect "Return goes on to the subject" held "$(wait_state text Subject focused)"
subject="Through the stall"
xdotool type --delay 40 "$subject"
xdotool key Return
expect "and Return to the message" held "$(wait_state text Message focused)"
xdotool type --delay 40 "Written while Gmail did not answer."
xdotool key ctrl+Return
expect "after its undo time the pill says the mail waits" waiting "$(wait_slow waiting 60 pill)"
expect "the store keeps the mail to send" 1 "$(queued)"
expect "nothing was sent" 0 "$(sends)"

# Gmail answers again: the mail goes within seconds, once.
expect "Gmail answers again" answering "$(ask answer)"
expect "within 30 s the mail reaches Gmail" 1 "$(sent_within 30)"
expect "the store has nothing left to send" 0 "$(wait_long 0 240 queued)"
expect "the window is online again" none "$(wait_long none 240 shown_line "$offline_line")"
expect "the pill is gone" none "$(wait_for none pill)"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
