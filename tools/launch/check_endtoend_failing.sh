#!/usr/bin/env bash
# Gmail failing without refusing, end to end: the real application over the loopback Google and
# Gmail of fake_sign_in_services (tools/launch/endtoend_session.sh). After the account is added
# through Settings and its mail synced, Gmail answers every request with a 503 while a new mail
# is sent: once the notice card says the account could not sync, the sidebar's line says the same
# and never "Up to date", the outgoing pill says the mail waits for the account, and the live
# region no longer reads the mail's countdown but what the window says. Gmail answers again: the
# mail reaches Gmail and "Sent" is announced. Then the grant is revoked and another mail sent: the
# card and the line ask for a new sign-in, and the pill and the live region say so as before;
# signed in again through the card, the mail reaches Gmail. Gmail takes each mail once. Last, a
# second account is added and only its Gmail fails: the card and the line name it, never "Up to
# date", and Settings says it could not be reached, until its Gmail answers again.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_failing.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
waiting_line="Sends once the account is connected."
failed_line="Couldn’t sync ann@example.com."
reauth_line="ann@example.com needs you to sign in again."
# How many drawn lines read the text; the live region (a status bar) is no line of the window.
lines_reading() { names_tree | awk -F'\t' -v text="$1" '$3 == text && $2 != "status bar" { n++ } END { print n + 0 }'; }
shown_line() { [[ "$(lines_reading "$1")" -gt 0 ]] && echo shown || echo none; }
# Whether the live region (a status bar) follows the window once the mail waits: "follows" while
# it reads the pill's line or the notice given (whichever the window told last), else what it
# reads, "countdown" for a mail's "Sending in N s" that went long ago.
announced_follows() {  # the notice
  names_tree | awk -F'\t' -v notice="$1" -v waiting="$waiting_line" '
    $2 == "status bar" && $3 ~ /^Sending in [0-9]+ s$/ { counting = 1 }
    $2 == "status bar" && ($3 == notice || $3 == waiting) { follows = 1 }
    $2 == "status bar" && $3 != "" && other == "" { other = $3 }
    END { print counting ? "countdown" : (follows ? "follows" : (other == "" ? "none" : other)) }'
}
# "spoken" while a status bar reads the text.
spoken() { names_tree | awk -F'\t' -v text="$1" '$2 == "status bar" && $3 == text { found = 1 } END { print found ? "spoken" : "none" }'; }
# How many mails Gmail took for sending, and how many of them have that subject. A try that Gmail
# refused is no mail taken: the fake's record of changes lists it all the same.
mkdir -p "$home/sent"
taken() { ask "sent $home/sent"; }
taken_with() { taken >/dev/null; grep -lF "Subject: $1" "$home"/sent/*.eml 2>/dev/null | grep -c .; }
# A new mail to bo@example.org with the subject given, sent by Ctrl+Return.
send_mail() {  # subject
  subject=$1
  expect "c opens a new mail" 1 "$(new_mail)"
  expect "with the keyboard in To" held "$(wait_state text To focused)"
  type_text 'bo@example.org, '
  xdotool key Return
  expect "Return goes on to the subject" held "$(wait_state text Subject focused)"
  type_text "$subject"
  xdotool key Return
  expect "and Return to the message" held "$(wait_state text Message focused)"
  type_text "Written while Gmail failed."
  xdotool key ctrl+Return
}
# The readings of one outage, once the notice card tells of it: the line says what the card says,
# never "Up to date"; the pill and the live region say the mail waits.
outage_agrees() {  # the card's and the line's text, the mails Gmail took before
  expect "the sidebar's line says what the card says" 2 "$(wait_slow 2 20 lines_reading "$1")"
  expect "and not that it is up to date" none "$(shown_line "Up to date")"
  expect "the pill says the mail waits for the account" waiting "$(wait_slow waiting 30 pill)"
  expect "the live region no longer reads the countdown but what the window says" follows \
    "$(wait_slow follows 10 announced_follows "$1")"
  expect "the store keeps the mail to send" 1 "$(queued)"
  expect "Gmail took no mail" "$2" "$(taken)"
}

add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"

# Gmail answers every request with a 503 while a mail is sent.
expect "Gmail fails" failing "$(ask "outage 503")"
send_mail "While Gmail fails"
expect "the card tells of the failing account" shown "$(wait_slow shown 120 shown_line "$failed_line")"
outage_agrees "$failed_line" 0

expect "Gmail answers again" answering "$(ask mend)"
expect "the card goes" none "$(wait_long none 240 shown_line "$failed_line")"
expect "the mail reaches Gmail" 1 "$(wait_long 1 240 taken)"
expect "the pill is gone" none "$(wait_for none pill)"
expect "the live region says it went" spoken "$(wait_for spoken spoken Sent)"
expect "the line is up to date again" shown "$(wait_long shown 120 shown_line "Up to date")"

# The grant is revoked: the next call is refused, and a mail sent meanwhile waits for a new sign-in.
expect "the grant is revoked" revoked "$(ask "revoke ann@example.com")"
send_mail "Before signing in again"
expect "the card asks for a new sign-in" shown "$(wait_slow shown 120 shown_line "$reauth_line")"
outage_agrees "$reauth_line" 1

press "push button" "Sign in again"
expect "the card goes after the new sign-in" none "$(wait_long none 240 shown_line "$reauth_line")"
expect "the second mail reaches Gmail" 2 "$(wait_long 2 240 taken)"
expect "the pill is gone" none "$(wait_for none pill)"
expect "Gmail took each mail once" "1 1" "$(taken_with "While Gmail fails") $(taken_with "Before signing in again")"

# A second account whose Gmail alone fails: the card names it, the line says the same and never
# "Up to date", and Settings says the account could not be reached.
bob_failed="Couldn’t sync bob@example.org."
expect "a second account waits at Google" added "$(ask "second bob@example.org")"
show_settings
press "push button" "Add account"
expect "the second account is up to date" shown "$(wait_long shown 160 row_with bob@example.org "Up to date")"
press "push button" "Back to mail"
[[ "$(wait_for shown labels_card)" == shown ]] && end_labels_review
expect "Gmail fails for the second account only" failing "$(ask "outage 500 bob@example.org")"
expect "the card names the failing account" shown "$(wait_slow shown 120 shown_line "$bob_failed")"
expect "the sidebar's line says what the card says" 2 "$(wait_slow 2 20 lines_reading "$bob_failed")"
expect "and not that it is up to date" none "$(shown_line "Up to date")"
show_settings
expect "Settings says the second account could not be reached" shown \
  "$(wait_for shown row_with bob@example.org "Couldn’t reach this account")"
press "push button" "Back to mail"
expect "Gmail answers the second account again" answering "$(ask mend)"
expect "the card goes" none "$(wait_long none 240 shown_line "$bob_failed")"
expect "the line is up to date again" shown "$(wait_long shown 120 shown_line "Up to date")"
stop_velmo
finish
