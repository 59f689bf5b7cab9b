#!/usr/bin/env bash
# Gmail out of reach while the network is up, end to end: the real application over the loopback
# Google and Gmail of fake_sign_in_services (tools/launch/endtoend_session.sh). After the account is
# added through Settings and its mail synced, the loopback Gmail stops listening, so its port
# refuses connections: within 30 s the sidebar's status line says the window is offline, and no
# longer "Up to date"; a new mail sent meanwhile waits in the outgoing pill, which says it goes
# once the window is back online, and reaches nothing. Gmail answers again on the same port: the
# offline line goes, and the mail reaches Gmail once. Then the window starts again with Gmail
# already stopped: within 30 s of the window it says it is offline, no longer "Up to date", and
# once Gmail answers again the offline line goes.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_unreachable.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
offline_line="Offline. Showing saved mail."
waiting_line="Sends when you are back online."
# "shown" once the offline line shows within that many seconds; else what was read and when.
told_within() {  # seconds
  local started=$SECONDS got
  got=$(wait_slow shown 100 shown_line "$offline_line")
  [[ "$got" == shown && $((SECONDS - started)) -le $1 ]] && echo shown || echo "$got after $((SECONDS - started)) s"
}
# "shown" while a drawn line reads the text. The live region keeps the last announcement it spoke
# (the offline line among them) after the state it told of has gone, so it is no line of the window.

add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"
expect "the window is online at first" none "$(shown_line "$offline_line")"

# The loopback Gmail's port refuses connections; the network stays up.
expect "Gmail stops listening" stopped "$(ask stop)"
expect "within 30 s the window says it is offline" shown "$(told_within 30)"
expect "and not that it is up to date" none "$(shown_line "Up to date")"

# A new mail while Gmail is out of reach: once its undo time is over it waits, and says so.
xdotool key c
expect "with the keyboard in To" held "$(wait_state text To focused)"
xdotool type --delay 40 'bo@example.org, '
xdotool key Return
expect "Return goes on to the subject" held "$(wait_state text Subject focused)"
subject="Out of reach"
xdotool type --delay 40 "$subject"
xdotool key Return
expect "and Return to the message" held "$(wait_state text Message focused)"
xdotool type --delay 40 "Written while Gmail was away."
xdotool key ctrl+Return
expect "after its undo time the pill says the mail waits to go online" waiting "$(wait_slow waiting 50 pill)"
expect "the store keeps the mail to send" 1 "$(queued)"
expect "nothing was sent" 0 "$(sends)"
expect "the window still says it is offline" "shown none" "$(shown_line "$offline_line") $(shown_line "Up to date")"

# Gmail answers again on the same port: the line goes, and the mail reaches Gmail once.
expect "Gmail answers again" answering "$(ask start)"
expect "the window is online again" none "$(wait_long none 240 shown_line "$offline_line")"
expect "the mail reaches Gmail" 1 "$(wait_long 1 240 sends)"
expect "the store has nothing left to send" 0 "$(wait_long 0 240 queued)"
expect "the pill is gone" none "$(wait_for none pill)"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo

# A start with Gmail already stopped: within 30 s of the window it says so, and no longer "Up to
# date".
expect "Gmail stops listening again" stopped "$(ask stop)"
start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "a start with Gmail stopped says it is offline within 30 s" shown "$(told_within 30)"
expect "and not that it is up to date" none "$(shown_line "Up to date")"
# Gmail answers again: the sync comes back by itself, with no change of the network to wake it.
expect "Gmail answers once more" answering "$(ask start)"
expect "the window started offline is online again" none "$(wait_long none 240 shown_line "$offline_line")"
stop_velmo
finish
