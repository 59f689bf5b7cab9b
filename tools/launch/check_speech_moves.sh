#!/usr/bin/env bash
# What a screen reader's user hears as the keyboard moves a highlight, with Orca 43 against the real
# window (tools/launch/orca_steps.sh): Down in the command palette, the snooze tray and the
# add-to-space tray speaks each row it reaches, Down in Settings' sections speaks each section it
# selects, and each of the twelve first-run cards, from the welcome card to the spaces, is named by
# its title as Enter reaches it, as is the first card after the film (said once: the film's picture
# of it is never heard), without it, or started on its step (said once there too); the first
# answer or switch of a card has the keyboard, Space says it chosen, and Space on a card's button
# presses that button.
# Nothing here walks the accessibility tree: Orca never does, and a walk changes what the
# toolkit tells it.
# Usage: run_under_xvfb dbus-run-session -- check_speech_moves.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/orca_steps.sh"
trap 'stop_velmo; stop_orca; rm -rf "$home"' EXIT

# The last push button Orca named since the mark ("Archive, shortcut E push button." reads
# "Archive, shortcut E"), or "none".
last_button_spoken() {
  spoken_since_mark | sed -n 's/^\(.*\) push button.*$/\1/p' | tail -1 | grep . || echo none
}
# Waits until Orca names a push button other than $1; prints its name, or "none".
wait_other_button() {
  local got deadline=$((SECONDS + 20))
  while :; do
    got=$(last_button_spoken)
    [[ "$got" != none && "$got" != "$1" ]] && break
    [[ $SECONDS -ge $deadline ]] && { got=none; break; }
    sleep 0.2
  done
  echo "$got"
}

rows_spoken() {  # what: Down twice and Up, each speaking the row it reaches, then Escape
  local first second
  orca_mark
  xdotool key Down
  first=$(wait_other_button none)
  expect "Down in $1 speaks the row it reaches" yes "$([[ "$first" != none ]] && echo yes || echo no)"
  xdotool key Down
  second=$(wait_other_button "$first")
  expect "a second Down in $1 speaks the next row" yes "$([[ "$second" != none ]] && echo yes || echo no)"
  orca_mark
  xdotool key Up
  expect "Up in $1 speaks the row before again" "$first" "$(wait_other_button "$second")"
  xdotool key Escape
}

start_orca
start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
wait_orca_knows velmo

# The palette: each Down gives the row it reaches the keyboard, and Orca names it.
orca_mark
xdotool key ctrl+k
expect "Ctrl+K speaks the palette's field" spoken "$(wait_spoken "Space, account or command")"
rows_spoken "the palette"

# The snooze and add-to-space trays: each Down or Up gives the row it reaches the keyboard, and
# Orca names it. The practice mailbox fills the list on its own time: J and S are pressed until
# Orca names the snooze field.
opened=silent
for _ in $(seq 1 20); do
  orca_mark
  xdotool key j
  xdotool key s
  opened=$(wait_spoken "Snooze until" 5)
  [[ "$opened" == spoken ]] && break
  xdotool key Escape
done
expect "S speaks the snooze tray's field" spoken "$opened"
rows_spoken "the snooze tray"
orca_mark
xdotool key space
expect "the space bar speaks the add-to-space tray" spoken "$(wait_spoken "Add to a space")"
rows_spoken "the add-to-space tray"

# The to-do tray, like the trays above: T on the thread row opens it with the keyboard in its
# Title field, and each Down or Up gives the row it reaches the keyboard, and Orca names it.
orca_mark
xdotool key t
expect "T speaks the to-do tray" spoken "$(wait_spoken "New to-do")"
rows_spoken "the to-do tray"

# Settings: the arrows move the selection through the sections, and each one reached is named.
orca_mark
xdotool key ctrl+comma
expect "Ctrl+, speaks the selected section" spoken "$(wait_spoken "Accounts push button")"
orca_mark
xdotool key Down
expect "Down speaks Spaces" spoken "$(wait_spoken "Spaces push button")"
orca_mark
xdotool key Down
expect "a second Down speaks Privacy" spoken "$(wait_spoken "Privacy push button")"
stop_velmo
stop_orca

# The first run. Each card is a modal dialog named by its title, which Orca says as the keyboard
# lands on the card's first control, whatever held the keyboard before: here the film, skipped
# by Escape (on a slow run it gives way before it ever takes the keyboard), and below the film
# played to its end, no film at all, and a card started on its step, where nothing did. Then
# Enter (after the digits a card's question takes) goes from each card to the next.
# The film shows a picture of the welcome card, which takes no keyboard, so only the card after
# the film is heard: the film is given time to let its picture speak before Escape, and the title
# is counted from the start to the next card's.
start_orca
first_run_option=--onboarding=auto
orca_mark
start_velmo --window-size=1280x800 --intro-sound=off
timeout 10 xdotool windowfocus --sync "$window"
wait_orca_knows velmo
expect "the film's picture of the welcome card is not heard" silent "$(wait_spoken "Welcome to Velmo" 5)"
film_mark=$orca_marked
orca_mark
xdotool key Escape
expect "Escape in the film speaks the welcome card's title" spoken "$(wait_spoken "Welcome to Velmo dialog")"
expect "and its main button has the keyboard" spoken "$(wait_spoken "Next push button")"
said() {  # what, exact line: waits until Orca says that line since the mark
  local deadline=$((SECONDS + 20)) got=silent
  while [[ $SECONDS -lt $deadline ]]; do
    spoken_since_mark | grep -qxF -- "$2" && { got=spoken; break; }
    sleep 0.2
  done
  expect "$1" spoken "$got"
}
press_said() {  # what, key, exact line Orca then says
  orca_mark
  xdotool key "$2"
  said "$1" "$3"
}
card "Add your first account"
expect "the welcome card's title is said once" 1 \
  "$(spoken_texts | tail -n +$((film_mark + 1)) | grep -cF "Welcome to Velmo dialog")"
card "What do you use mail for?"
card "How many addresses do you read?" 1
card "What do you do with your inbox today?" 1
# A card's first answer has the keyboard, and a choice's control says whether it is chosen.
expect "the first answer has the keyboard" spoken "$(wait_spoken "not selected radio button")"
press_said "Space chooses the one answer and says so" space selected
card "What fills it most?" 1
expect "the first of several answers has the keyboard" spoken "$(wait_spoken "Newsletters check box not checked")"
press_said "Space ticks it and says so" space checked
card "Which mail app are you coming from?" 2
card "Keyboard or pointer?" 4
card "Pictures from senders" 6
expect "the switch has the keyboard" spoken "$(wait_spoken "Load pictures from senders check box not checked")"
press_said "Space turns it on and says so" space checked
press_said "Tab reaches More about this" Tab "More about this push button."
press_said "Space presses it, not the switch" space Less
card "Notifications"
card "Writing help"
card "Your spaces"
stop_velmo
stop_orca

# A first run whose first card nothing held the keyboard before: Orca is listening before the
# window starts, so the mark is taken before it. Each run keeps its state apart, as a first launch.
# The title is said once: Orca handles the window's start in order before the focus a Tab then
# moves, so by the time it names that control it would have said the title a second time.
runs=0
control_spoken() {  # "spoken" once a line since the mark names a control
  spoken_since_mark | grep -qE "(push button|check box|radio button)" && echo spoken || echo silent
}
first_card_heard() {  # what, title, options...
  local what=$1 title=$2 start
  shift 2
  runs=$((runs + 1))
  start_orca
  orca_mark
  start=$orca_marked
  start_velmo --window-size=1280x800 --intro-sound=off --onboarding-store="first-card-$runs" "$@"
  timeout 10 xdotool windowfocus --sync "$window"
  wait_orca_knows velmo
  expect "$what speaks \"$title\"" spoken "$(wait_spoken "$title dialog")"
  orca_mark
  xdotool key Tab
  expect "$what: Tab moves the keyboard to another control, which is named" spoken "$(wait_for spoken control_spoken)"
  expect "$what says \"$title\" once" 1 "$(spoken_texts | tail -n +$((start + 1)) | grep -cF "$title dialog")"
  stop_velmo
  stop_orca
}
first_card_heard "the short film played to its end" "Welcome to Velmo" --reduce-motion
first_card_heard "a first run without the film" "Welcome to Velmo" --intro=skip
first_run_option=--onboarding=always
first_card_heard "a first run started on a question" "What do you do with your inbox today?" \
  --onboarding-step=question:habit
first_card_heard "a first run started on the account" "Add your first account" --onboarding-step=account
first_card_heard "a first run started on a switch" "Pictures from senders" --onboarding-step=choice:images
first_card_heard "a first run started on writing help" "Writing help" --onboarding-step=choice:writingHelp

[[ $failures -eq 0 ]] || { echo "Orca spoke:"; spoken_texts; }
finish
