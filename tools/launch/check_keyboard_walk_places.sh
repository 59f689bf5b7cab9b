#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and walks the to-do places and the settings
# by the keyboard alone, as a screen reader's user does (the steps of keyboard_walk_steps.sh: at
# every stop one node holds the keyboard as the accessibility bus tells it, and the window's
# picture draws the ring along it and no longer along the stop before). In Today, with two to-dos
# made by T, Tab goes from the selected row round the to-do pane's title, done mark, When chip,
# note and "Add a step", out to the column edges, the title bar and the sidebar, and back by "New
# to-do" to the row, the list being one stop; Shift+Tab goes back the same way; Space presses When
# (its tray opens, and Escape gives the keyboard back to it), New to-do and the done mark. In To-dos the same ring holds. In the settings (Ctrl+,), Tab goes
# round each section's content from its row in the section list and back, the pane ringing its own
# edge only where it is the stop itself (Shortcuts), and the keyboard alone uses a control of each
# kind the section has, the keyboard staying on it: Space turns a switch and a chip (their checked
# state over the bus, and the defaults file where it keeps them), Return presses a button (an
# account's label check, a signature's header, which opens its editor, a space's icon, whose tray
# picks by the arrows and Return, and after Space on a colour gives the keyboard back on Escape;
# Privacy's "Choose folder…", whose chooser gives it the keyboard back on Escape), and in Appearance Tab meets the chosen theme and Up chooses the
# one above; Down moves to the next section, and Escape gives the keyboard back to where it was in
# the mail.
# Usage: run_under_xvfb dbus-run-session -- check_keyboard_walk_places.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
source "$here/keyboard_walk_steps.sh"

dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
dialog_open() { [[ "$(dialog)" != none ]] && echo open || echo none; }
holder_is() { [[ "$(holder | cut -f1,2)" == "$1"* ]] && echo yes || echo no; }  # role<TAB>name prefix
# Each stop of the last walk in the order met, one a line, for a failure's reading.
show_walk() { sed 's/^/  stop: /' "$home/walk"; }
# Walks round with Tab and back with Shift+Tab: every stop named is reached, and Shift+Tab meets
# the stops of Tab in the reverse order (its rings read too with "rings").
walk_both_ways() {  # what, most stops, "rings" or "order" for the way back, role<TAB>name prefixes...
  local what=$1 most=$2 back=$3 stop failed=$failures
  shift 3
  walk Tab "$most"
  for stop in "$@"; do
    expect "Tab reaches ${stop/$'\t'/ } in $what" yes "$(visited "$stop")"
  done
  tac "$home/walk" | tail -n +2 >"$home/forward"
  walk shift+Tab "$most" "$back"
  expect "Shift+Tab goes back by the same stops in $what" "$(cat "$home/forward")" "$(head -n -1 "$home/walk")"
  [[ $failures -eq $failed ]] || show_walk
}

# The section's pane rings its own edge only while it is the stop itself (a section of text only),
# never round a control inside it as well: Tab once from the section's row, both read in the
# picture that shows the stop's ring, and Shift+Tab back to the row.
pane_rings_alone() {  # section
  local row stop pane want=none
  row=$(holder)
  xdotool key Tab
  stop=$(holder_after "$row")
  [[ "$stop" == $'scroll pane\t'* ]] && want=ring
  expect "Tab from the row of $1 rings ${stop%$'\t'*}" drawn "$(ring_follows "${stop##*$'\t'}" "" "${stop%$'\t'*}")"
  pane=$(extents_of "scroll pane" "$1")
  expect "the pane of $1 rings its edge only as the stop itself" "$want" \
    "$(ring_count "$home/shot.ppm" "$pane" | cut -d' ' -f1)"
  xdotool key shift+Tab
  expect "Shift+Tab goes back to the row of $1" yes "$(wait_for yes holder_is "${row%$'\t'*}")"
}

# Space on a switch or a chip of the section turns it: its checked state over the bus, and where the
# defaults file keeps it, the keyboard still on it.
checked_state() { [[ " $(states_of "check box" "$1") " == *" checked "* ]] && echo true || echo false; }
toggles() {  # section, check box name, "true" for checked after the key, defaults key path...
  local section=$1 name=$2 wanted=$3
  shift 3
  expect "Tab reaches $name in $section" reached "$(until_holder Tab $'check box\t'"$name" 80)"
  xdotool key space
  expect "Space turns $name checked $wanted" "$wanted" "$(wait_for "$wanted" checked_state "$name")"
  [[ $# -gt 0 ]] && expect "and the defaults keep $name" "$wanted" "$(wait_for "$wanted" stored "$@")"
  expect "the keyboard stays on $name" yes "$(holder_is $'check box\t'"$name")"
}
# Return on a button of the section does what it says and the keyboard stays on it (or goes where
# given).
press_keeps() {  # section, role<TAB>name, key, role<TAB>name prefix holding the keyboard after
  expect "Tab reaches ${2#*$'\t'} in $1" reached "$(until_holder Tab "$2" 80)"
  xdotool key "$3"
  sleep 1
  expect "after $3 on ${2#*$'\t'} the keyboard is on ${4:-the button}" yes "$(wait_for yes holder_is "${4:-$2}")"
}

# "open" while a window of the application's other than its main one shows (a chooser).
chooser_shown() {
  [[ $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vc "^$window\$") -gt 0 ]] && echo open || echo closed
}

# Today, with two to-dos made from the keyboard: the new one's row takes the keyboard.
expect "Ctrl+T shows Today" shown "$(press_until "push button" "New to-do" ctrl+t)"
for title in 'Call Bob' 'Pay rent'; do
  xdotool key t
  expect "T opens the to-do tray" "New to-do" "$(wait_for 'New to-do' dialog)"
  xdotool type --delay 40 "$title"
  xdotool key Return
  expect "Return closes the tray" none "$(wait_for none dialog)"
done
expect "the new to-do's row holds the keyboard" yes "$(wait_for yes holder_is $'push button\tTo-do, Pay rent')"
walk_both_ways Today 60 rings $'text\tTitle' $'check box\tOpen' $'push button\tWhen, ' $'text\tAdd a note' \
  $'push button\tAdd a step' $'separator\tList width' $'push button\tMain menu' $'push button\tToday' \
  $'push button\tTo-dos' $'push button\tNew to-do'
expect "the list of Today is one stop" 1 "$(grep -c $'^push button\tTo-do, ' "$home/walk")"

# The pane's controls act on Space: When opens the tray for the to-do and Escape gives the keyboard
# back; the done mark turns checked; New to-do opens the tray.
expect "Tab reaches When" reached "$(until_holder Tab $'push button\tWhen, ' 20)"
xdotool key space
expect "Space on When opens the tray" open "$(wait_for open dialog_open)"
xdotool key Escape
expect "Escape closes it" none "$(wait_for none dialog)"
expect "and the keyboard is back on When" yes "$(wait_for yes holder_is $'push button\tWhen, ')"
expect "Tab reaches New to-do" reached "$(until_holder Tab $'push button\tNew to-do' 40)"
xdotool key space
expect "Space on New to-do opens the tray" "New to-do" "$(wait_for 'New to-do' dialog)"
xdotool key Escape
expect "Escape closes the tray again" none "$(wait_for none dialog)"
expect "Shift+Tab reaches the done mark" reached "$(until_holder shift+Tab $'check box\tOpen' 40)"
xdotool key space
# Done, the to-do leaves Today, and the pane shows the next one with the keyboard on its mark.
expect "Space on the done mark marks the to-do done" none \
  "$(wait_for none role_named "push button" "To-do, Pay rent, open")"
expect "and the keyboard stays on the done mark" yes "$(wait_for yes holder_is $'check box\tOpen')"

# To-dos: reached and shown from the keyboard; the same ring holds from its sidebar place.
expect "Tab reaches To-dos" reached "$(until_holder Tab $'push button\tTo-dos' 40)"
xdotool key space
expect "Space on To-dos shows its list" shown "$(wait_long shown 80 role_named panel To-dos)"
walk_both_ways To-dos 60 rings $'push button\tNew to-do' $'push button\tTo-do, ' $'text\tTitle' \
  $'push button\tWhen, ' $'push button\tAdd a step' $'push button\tMain menu' $'push button\tToday'
expect "the list of To-dos is one stop" 1 "$(grep -c $'^push button\tTo-do, ' "$home/walk")"

# The settings: each section's content walked from its row in the section list.
before=$(holder | cut -f1,2)
xdotool key ctrl+comma
expect "Ctrl+, puts the keyboard on Accounts" yes "$(wait_for yes holder_is $'push button\tAccounts')"
for section in Accounts Spaces Privacy Notifications Signature 'Writing help' Shortcuts Appearance View; do
  expect "the keyboard is on $section" yes "$(wait_for yes holder_is $'push button\t'"$section")"
  # The rings were read on the way round; the way back is read for its order, which keeps the
  # walk of nine sections short.
  walk_both_ways "$section" 120 order $'push button\tMain menu' $'push button\tBack to mail'
  pane_rings_alone "$section"
  case "$section" in
    Accounts) press_keeps Accounts $'push button\tCheck the labels of noor@lindenstudio.example.com' Return ;;
    Spaces)
      press_keeps Spaces $'push button\tIcon of Work: mailbox. Change icon' Return $'text\tIcon name'
      xdotool key Right Return
      expect "Right and Return in the icon tray give the keyboard back to the icon's button" yes \
        "$(wait_for yes holder_is $'push button\tIcon of Work: ')"
      expect "which shows the next icon" yes "$([[ "$(holder | cut -f2)" != *mailbox* ]] && echo yes || echo no)"
      # Space on a colour changes the space while the tray stays open; Escape then gives the
      # keyboard back to the icon's button all the same.
      xdotool key Return
      expect "Return opens the icon tray again" yes "$(wait_for yes holder_is $'text\tIcon name')"
      expect "Tab reaches the colour Rose" reached "$(until_holder Tab $'push button\tRose' 40)"
      xdotool key space
      expect "Space chooses Rose" held "$(wait_state "push button" Rose selected)"
      xdotool key Escape
      expect "Escape gives the keyboard back to the icon's button" yes \
        "$(wait_for yes holder_is $'push button\tIcon of Work: ')"
      ;;
    Privacy)
      toggles Privacy 'Load remote images' true settings.device loadsRemoteImages
      # "Choose folder…" opens the desktop's folder chooser (the toolkit's own on this bus, which
      # has no portal), a window of its own; Escape in it gives the keyboard back to the button.
      expect "Tab reaches Choose folder… in Privacy" reached \
        "$(until_holder Tab $'push button\tChoose folder…' 80)"
      xdotool key Return
      expect "Return opens the folder chooser" open "$(wait_for open chooser_shown)"
      xdotool key Escape
      expect "Escape closes it" closed "$(wait_for closed chooser_shown)"
      expect "and gives the keyboard back to Choose folder…" yes \
        "$(wait_for yes holder_is $'push button\tChoose folder…')"
      ;;
    Notifications)
      toggles Notifications Sound true notifications.settings playsSound
      toggles Notifications 'Must see in Work' false
      ;;
    Signature)
      toggles Signature 'Ask for a read receipt' true settings.synced asksForReadReceipts
      press_keeps Signature $'push button\tnoor@lindenstudio.example.com, No signature' Return \
        $'push button\tnoor@lindenstudio.example.com'
      expect "and its signature opens under it" shown \
        "$(wait_for shown role_named text 'Signature for noor@lindenstudio.example.com')"
      ;;
    'Writing help') toggles 'Writing help' 'Writing help' false settings.device isWritingHelpEnabled ;;
    Appearance)
      # A group of choices is one stop, its choice, and the arrows move the choice.
      xdotool key Tab
      expect "Tab from the row of Appearance reaches its chosen theme" yes \
        "$(wait_for yes holder_is $'radio button\tAutomatic')"
      xdotool key Up
      expect "Up chooses Dark" held "$(wait_state "radio button" Dark checked)"
      expect "and the defaults keep it" '"dark"' "$(wait_for '"dark"' stored settings.device appearance)"
      expect "the keyboard is on Dark" yes "$(holder_is $'radio button\tDark')"
      # Down chooses the theme below again, so the walk goes on in the theme it began in.
      xdotool key Down
      expect "Down chooses Automatic again" held "$(wait_state "radio button" "Automatic, Follows the setting of this computer." checked)"
      ;;
    View) toggles View 'Compact rows' true ;;
  esac
  expect "Shift+Tab goes back to the row of $section" reached \
    "$(until_holder shift+Tab $'push button\t'"$section" 80)"
  xdotool key Down
done
xdotool key Escape
expect "Escape leaves the settings" none "$(wait_for none role_named "push button" "Back to mail")"
expect "with the keyboard where it was" yes "$(wait_for yes holder_is "$before")"

finish
