#!/usr/bin/env bash
# What a screen reader's user hears of the Gmail labels card of the first run, with Orca 43 against
# the real window (tools/launch/orca_steps.sh) and an account signed in on the account card over
# the loopback Google and Gmail of fake_sign_in_services (tools/launch/endtoend_session.sh), whose
# mailbox has labels to review: Escape skips the film, Enter and the digits a card's question
# takes go from card to card, each named by its title, and the step of the spaces opens on the
# labels card, named by its title as it takes the keyboard; Down and Up then speak each row they
# reach, and a stack's key acts on the row reached. Nothing here walks the accessibility
# tree: Orca never does, and a walk changes what the toolkit tells it.
# Usage: run_under_xvfb dbus-run-session -- check_speech_labels_card.sh path/to/velmo path/to/fake_sign_in_services
set -uo pipefail
source "$(dirname "$0")/endtoend_session.sh"
source "$here/orca_steps.sh"
trap 'stop_velmo; stop_orca; kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$home"' EXIT

accounts() { sql "SELECT count(*) FROM account WHERE email = 'ann@example.com'"; }

start_orca
first_run_option=--onboarding=auto
start_velmo --window-size=1280x800 --intro-sound=off
timeout 10 xdotool windowfocus --sync "$window"
wait_orca_knows velmo
orca_mark
xdotool key Escape
expect "Escape in the film speaks the welcome card's title" spoken "$(wait_spoken "Welcome to Velmo dialog")"
card "Add your first account"
expect "the account card's sign-in has the keyboard" spoken "$(wait_spoken "Sign in with Google push button")"
xdotool key Return
expect "Enter on it signs in" 1 "$(wait_long 1 160 accounts)"
card "What do you use mail for?"
card "How many addresses do you read?" 1 2
card "What do you do with your inbox today?" 1
card "What fills it most?" 1
card "Which mail app are you coming from?" 4
card "Keyboard or pointer?" 6
card "Pictures from senders" 1
card "Notifications"
card "Writing help"
orca_mark
xdotool key Return
expect "Enter on the spaces' step reaches the labels card, which is named" spoken \
  "$(wait_spoken "Your Gmail labels dialog" 160)"
# Down and Up move the card's highlight, each to a row that takes the keyboard and is spoken by
# its first line ("Plans, 1 thread"); the card's keys act on the row reached.
row_spoken() {  # a label's name the spoken lines since the mark name as a row, or "none"
  local deadline=$((SECONDS + 20)) got
  while :; do
    got=$(spoken_since_mark | sed -n -E 's/^(Projects|Plans), [0-9,]+ threads?.*$/\1/p' | tail -1)
    [[ -n "$got" || $SECONDS -ge $deadline ]] && break
    sleep 0.2
  done
  echo "${got:-none}"
}
orca_mark
xdotool key Down
second=$(row_spoken)
expect "Down speaks the second row" yes "$([[ $second != none ]] && echo yes || echo no)"
orca_mark
xdotool key Up
first=$(row_spoken)
expect "Up speaks the first row, another" yes "$([[ $first != none && $first != "$second" ]] && echo yes || echo no)"
chosen_spoken() { spoken_since_mark | grep -qE "$first (counts|does not count) as inbox" && echo spoken || echo silent; }
orca_mark
xdotool key 2
expect "2 chooses a stack for the row Up reached, and says so" spoken "$(wait_for spoken chosen_spoken)"
stop_velmo
stop_orca

[[ $failures -eq 0 ]] || { echo "Orca spoke:"; spoken_texts; }
finish
