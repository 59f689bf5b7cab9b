#!/usr/bin/env bash
# The first run's cards on a fresh profile, with a real Google sign-in against loopback stand-ins:
# a private gnome-keyring on the session bus, the fake Google and Gmail of fake_sign_in_services
# (their addresses in the environment) and the browser stand-in xdg-open first on PATH.
#   Enter skips the film, Enter leaves the welcome card; Enter on "Sign in with Google" meets a
#   refused consent, which reads "Couldn’t sign in." with "Try again"; Enter on that signs in: the
#   card reads "Connected" with the fake's address, the keyring holds the account's tokens, and
#   Enter moves on to the first question. Started on the categories question, its seven check boxes
#   are described "Key 1" to "Key 7" and "2" checks the second; the first has the keyboard, Tab goes
#   on to the second and Space presses it; on a choice, Space flips its switch
#   and a click on "More about this" turns it into "Less".
# Usage: run_under_xvfb dbus-run-session -- check_onboarding_cards.sh path/to/velmo path/to/fake_sign_in_services
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
services=$2
client=4242-loopback.apps.googleusercontent.com

source "$here/settings_check.sh"
coproc SERVICES { "$services" "$client" 2>"$home/services.txt"; }
while read -r line <&"${SERVICES[0]}"; do
  [[ "$line" == ready ]] && break
  export "${line?}"
done
ask() { echo "$1" >&"${SERVICES[1]}"; local answer; read -r answer <&"${SERVICES[0]}"; echo "$answer"; }
export PATH="$VELMO_FAKE_BROWSER_FOLDER:$PATH" VELMO_FAKE_BROWSER_LOG=$home/browser.txt
export VELMO_OAUTH_CLIENT_ID=$client

# "shown" once a node of that role and name shows, "none" after 20 s.
shown_as() { names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# "shown" once a node has this name and description.
named_about() { names_tree | awk -F'\t' -v name="$1" -v about="$2" '$3 == name && $4 == about { found = 1 } END { print found ? "shown" : "none" }'; }
press_key() { xdotool key --window "$window" "$1"; }
database=$XDG_DATA_HOME/velmo/mail.sqlite

first_run_option=--onboarding=auto
start_velmo --window-size=1280x800 --intro-sound=off
expect "the film shows its Skip" shown "$(wait_for shown shown_as "push button" "Skip intro")"
press_key Return
expect "the welcome card follows the film" shown "$(wait_for shown shown_as heading "Welcome to Velmo")"
press_key Return
expect "the account card follows" shown "$(wait_for shown shown_as heading "Add your first account")"
expect "it offers the sign-in" shown "$(wait_for shown shown_as "push button" "Sign in with Google")"
# Google refuses the first consent: the card says so and offers another try, which signs in.
ask deny >/dev/null
press_key Return
expect "a denial reads Couldn’t sign in." shown "$(wait_for shown shown_as panel "Couldn’t sign in.")"
expect "and offers Try again" shown "$(wait_for shown shown_as "push button" "Try again")"
press_key Return
expect "the card reads Connected with the address" shown "$(wait_for shown named_about Connected ann@example.com)"
account_id=$(sqlite3 "$database" "SELECT id FROM account WHERE email = 'ann@example.com'" 2>/dev/null)
keyring_items() { secret-tool search --all account "$account_id" 2>/dev/null | grep -c . || true; }
expect "the tokens are in the keyring" yes "$([[ -n "$account_id" && "$(keyring_items)" -gt 0 ]] && echo yes || echo no)"
press_key Return
expect "Enter moves on to the first question" shown "$(wait_for shown shown_as heading "What do you use mail for?")"
stop_velmo

# The categories question over the accessibility bus: seven check boxes named by their titles,
# described by their keys, and the one a number key chooses checked.
# The first holds the keyboard, whose description carries what the window announces meanwhile
# (the live announcer gives "Key 1" back as the keyboard leaves it): the others are read here.
key_rows() { names_tree | awk -F'\t' '$2 == "check box" && $4 ~ /^Key [2-7]$/ { n++ } END { print n + 0 }'; }
check_boxes() { names_tree | awk -F'\t' '$2 == "check box" { n++ } END { print n + 0 }'; }
start_velmo --window-size=1280x800 --intro-sound=off --onboarding-step=question:categories
expect "the categories question lists seven rows" 7 "$(wait_for 7 check_boxes)"
expect "the rows past the first are keyed 2 to 7" 6 "$(wait_for 6 key_rows)"
press_key 2
expect "2 checks the second row" held "$(wait_state "check box" "Receipts and invoices" checked)"
# By the keyboard alone: the card put it on its first answer, Tab goes on to the next and Space
# presses the one it is on.
focused_name() { "$reader" focused "$pid" 20 | cut -f2 | head -1; }
checked_or_not() { [[ " $(states_of "check box" "$1") " == *" checked "* ]] && echo checked || echo unchecked; }
expect "the first answer has the keyboard" Newsletters "$(wait_for Newsletters focused_name)"
press_key Tab
expect "Tab goes on to the second" "Receipts and invoices" "$(wait_for "Receipts and invoices" focused_name)"
press_key space
expect "Space presses it: unchecked again" unchecked "$(wait_for unchecked checked_or_not "Receipts and invoices")"
press_key shift+Tab
expect "Shift+Tab goes back to the first" Newsletters "$(wait_for Newsletters focused_name)"
stop_velmo

# A choice card: the space bar flips the switch, named by the choice's title.
start_velmo --window-size=1280x800 --intro-sound=off --onboarding-step=choice:images
switch_checked() { [[ " $(states_of "check box" "Load pictures from senders") " == *" checked "* ]] && echo on || echo off; }
expect "the switch is named by the choice" shown "$(wait_for shown shown_as "check box" "Load pictures from senders")"
before=$(switch_checked)
press_key space
flipped=$([[ "$before" == on ]] && echo off || echo on)
expect "the space bar flips the switch" "$flipped" "$(wait_for "$flipped" switch_checked)"
more=$(wait_output 80 extents_of "push button" "More about this")
[[ -n "$more" ]] && click_at "$more"
expect "a click on More about this turns it into Less" shown "$(wait_for shown shown_as "push button" "Less")"
stop_velmo

finish
