#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and triages by keyboard as a person would:
# J selects a thread and A archives it, which the window's Undo action (exported on the session bus
# as the window's "undo") and its primary-menu item ("Undo Archive") then offer; Ctrl+Z undoes it,
# and the offer ends. What holds the keyboard, as the accessibility bus reports it, follows the
# ring the window draws: J onto the selected row and the next, Shift+F6 to the sidebar's place,
# Down to the next one and F6 back; after Ctrl+Z the keyboard is on the row the ring is on, and
# after Settings close it is back where it was; Shift+F10 opens a thread row's and a sidebar row's menu, and Escape
# gives the keyboard back to the row. Then keys typed on the controls of the places the user
# writes in reach no thread (the practice store logs every change of a thread on standard error,
# and logs none):
#   J and C: with To empty, Tabs go round the new mail's card and A and Delete on its buttons do
#   nothing; "robin@example.com" and Tab reach its Cc button, where A, S and Delete do nothing
#   (no snooze tray); Tabs reach the subject, a subject and a body are typed and Ctrl+Return sends:
#   the keyboard is back on a row of the list, and so it is after a reply sent from the open thread;
#   letters and BackSpace in the search field and in the palette, Tab and Down in the palette;
#   in Settings, Tab onto Appearance's first option, letters and Delete there, and Down stays in
#   Appearance while Space leaves "Compact rows" off, and Up past its first option onto Back stays
#   there too;
#   letters and Delete in a to-do's note, D on Add a step and Delete on the column divider that Tab
#   reaches after it; then Shift+F10 opens a to-do row's menu and a step's, and Escape gives the
#   keyboard back to the row and to the step's field, never to the pane's Title.
# Every wait polls with a deadline, but for a send's undo time, slept out as its button counts it.
# Usage: run_under_xvfb dbus-run-session -- check_keyboard.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# Whether the window's undo action is enabled: "true", "false", or "none" before it is exported.
undo_enabled() {
  local answer
  answer=$(gdbus call --session --dest app.velmo.Velmo --object-path /app/velmo/Velmo/window/1 \
    --method org.gtk.Actions.Describe undo 2>/dev/null) || { echo none; return; }
  [[ "$answer" == "((true,"* ]] && echo true || echo false
}
wait_undo() { wait_for "$1" undo_enabled; }  # wanted: polls up to 20 s

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "nothing to undo at first" false "$(wait_undo false)"

# The main menu button is found before the archive: the undo is offered only for the undo window,
# and a reading of the tree takes seconds on a busy machine.
button=$(tree | awk -F'\t' '$2 == "push button" && $4 == "Main menu" { print $5; exit }')

# The practice mailbox fills the list on its own time: J and A are pressed until an archive lands.
archived=false
for _ in $(seq 1 40); do
  xdotool key j
  xdotool key a
  for _ in $(seq 1 4); do
    [[ "$(undo_enabled)" == true ]] && { archived=true; break 2; }
    sleep 0.25
  done
done
expect "J and A archive a thread, with an undo offered" true "$archived"

# The primary menu names the action it would undo (the undo pill beside the list has a plain
# "Undo" button of its own).
if [[ -n "$button" ]]; then
  IFS=, read -r bx by bw bh <<<"$button"
  undo_item() { names_tree | awk -F'\t' '$3 ~ /^Undo / { print $3; found = 1; exit } END { if (!found) print "none" }'; }
  # A click a busy machine lost is given again, up to three times.
  item=none
  for _ in 1 2 3; do
    xdotool mousemove --window "$window" $((bx + bw / 2)) $((by + bh / 2)) click 1
    item=$(wait_for "Undo Archive" undo_item)
    [[ "$item" != none ]] && break
  done
  expect "the menu item" "Undo Archive" "$item"
  xdotool key Escape
else
  expect "the primary menu button" found none
fi

xdotool key ctrl+z
expect "Ctrl+Z undoes the archive" false "$(wait_undo false)"

# How many changes of threads the practice store has logged.
changes() { grep -c 'The practice store holds ' "$home/stderr"; }
# The role and name of the node that holds the keyboard; empty when none does.
focused() { "$reader" focused "$pid" 10 | cut -f1,2 | head -1; }
wait_focused() { wait_for "$1" focused; }  # role<TAB>name
# The focused node's name once it has that role and another name than the one given; empty after 20 s.
focus_moves() {  # role, name it leaves[, seconds]
  local got deadline=$((SECONDS + ${3:-20}))
  while :; do
    got=$(focused)
    [[ "${got%%$'\t'*}" == "$1" && "${got#*$'\t'}" != "$2" ]] && { echo "${got#*$'\t'}"; return; }
    [[ $SECONDS -ge $deadline ]] && return
    sleep 0.25
  done
}
menu_shown() { [[ -n "$("$reader" menu "$pid" 10)" ]] && echo open || echo none; }
moved() { [[ -n "$1" ]] && echo yes || echo no; }  # a name focus_moves found
# Shift+F10 opens a menu, and Escape closes it and gives the keyboard back to what held it (the
# toolkit's own choice after a menu is the next widget that takes it, a divider or a text field).
menu_opens() {  # what
  local holder
  holder=$(focused)
  xdotool key shift+F10
  expect "Shift+F10 on $1 opens its menu" open "$(wait_for open menu_shown)"
  xdotool key Escape
  expect "and Escape closes it" none "$(wait_for none menu_shown)"
  expect "with the keyboard back on $1" "$holder" "$(wait_focused "$holder")"
}

# What holds the keyboard follows the ring the window draws, as a screen reader is told: J onto the
# selected row and on to the next, Shift+F6 to the sidebar's place, Down to the next place, F6 back.
xdotool key j
first_row=$(focus_moves "list item" "")
expect "J puts the keyboard on the selected row" yes "$(moved "$first_row")"
xdotool key j
expect "J again moves it to the next row" yes "$(moved "$(focus_moves "list item" "$first_row")")"
menu_opens "a thread row"
xdotool key shift+F6
place=$(focus_moves "push button" "")
expect "Shift+F6 puts it on the sidebar's place" yes "$([[ "$place" == *threads* ]] && echo yes || echo no)"
xdotool key Down
expect "Down moves it to the next place" yes "$(moved "$(focus_moves "push button" "$place")")"
menu_opens "a sidebar row"
xdotool key F6
expect "F6 brings it back to a row of the list" yes "$(moved "$(focus_moves "list item" "")")"
# An archive by keyboard and its undo, which puts the thread back at the ring's row: the keyboard
# is on that row's item too, not on the one the archive had moved it to.
focused_row() { "$reader" focused "$pid" 10 | awk -F'\t' '$1 == "list item" { print $2; exit }'; }
ring_row() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $3 == "selected" { print $2; exit }'; }
focus_on_ring() {
  local ring
  ring=$(ring_row)
  [[ -n "$ring" && "$(focused_row)" == "$ring" ]] && echo yes || echo "no (keyboard on '$(focused_row)', ring on '$ring')"
}
xdotool key a
expect "A archives the ringed row" true "$(wait_undo true)"
xdotool key ctrl+z
expect "and Ctrl+Z undoes it" false "$(wait_undo false)"
expect "after the undo the keyboard is on the row with the ring" yes "$(wait_for yes focus_on_ring)"
headings() { names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' '; }
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
# The extents of the new mail's card: its group, "New mail" (its heading bears the same name).
card_extents() {
  tree | awk -F'\t' '$3 == "New mail" && $2 != "heading" && $5 != "none" { print $5; exit }'
}
# "yes" when the extents "x,y,width,height" stand inside the card's, read once the card shows: the
# card does not move while Tab goes round it.
card=""
in_card() {
  awk -v at="$1" -v card="$card" 'BEGIN {
    split(at, f, ","); split(card, c, ",")
    inside = at != "" && card != "" && f[1] >= c[1] && f[2] >= c[2] && f[1] < c[1] + c[3] && f[2] < c[2] + c[4]
    print inside ? "yes" : "no"
  }'
}
# The whole line of what holds the keyboard (role, name, extents) once it is another than $1;
# what holds it after 10 s otherwise.
focus_leaves() {  # line it leaves
  local got deadline=$((SECONDS + 10))
  while :; do
    got=$("$reader" focused "$pid" 10 | head -1)
    [[ -n "$got" && "$got" != "$1" || $SECONDS -ge $deadline ]] && break
    sleep 0.1
  done
  echo "$got"
}
# Tabs (or Shift+Tabs) until the node holds the keyboard, at most 20; "held", "no", or where the
# keyboard stayed or went out of the card. Each stop on the way is checked to be in the card, and
# A and Delete pressed there when it is a button.
tab_in_card_to() {  # key, role<TAB>name
  local line at last
  last=$("$reader" focused "$pid" 10 | head -1)
  for _ in $(seq 1 20); do
    xdotool key "$1"
    line=$(focus_leaves "$last")
    at=$(cut -f1,2 <<<"$line")
    [[ "$at" == "$2" ]] && { echo held; return; }
    [[ "$line" != "$last" ]] || { echo "stayed on $at"; return; }
    last=$line
    [[ "$(in_card "$(cut -f3 <<<"$line")")" == yes ]] || { echo "left the card for $at"; return; }
    # The window takes keys in order: these act before the next Tab does.
    [[ "$at" == "push button"* ]] && xdotool key a Delete
  done
  echo no
}
# A sent mail's card stays for its undo time while its send button counts the seconds left
# ("Undo send, sending in 9 s"): rather than read the window again and again through them, the
# check sleeps out the count it reads, less a second, and then waits for the card to go.
undo_count() { names_tree | awk -F'\t' '$2 == "push button" && match($3, /^Undo send, sending in [0-9]+ s$/) { print $3; exit }'; }
sleep_through_undo() {
  local left
  left=$(wait_output 8 undo_count | sed -E 's/^Undo send, sending in ([0-9]+) s$/\1/')
  [[ -n "$left" && $left -gt 1 ]] && sleep $((left - 1))
}
before=$(changes)
xdotool key j
xdotool key c
expect "C opens the new mail" 1 "$(wait_for 1 headings)"
expect "with the keyboard in To" "$(printf 'text\tTo')" "$(wait_focused "$(printf 'text\tTo')")"
card=$(wait_output 40 card_extents)
# With To empty, a full round of Tab comes back to To without leaving the card.
expect "Tab goes round the card" held "$(tab_in_card_to Tab "$(printf 'text\tTo')")"
expect "and Shift+Tab too" held "$(tab_in_card_to shift+Tab "$(printf 'text\tTo')")"
xdotool type --delay 30 robin@example.com
xdotool key Tab
expect "Tab from To reaches Cc" "$(printf 'push button\tAdd Cc')" "$(wait_focused "$(printf 'push button\tAdd Cc')")"
xdotool key a s Delete
sleep 1
expect "S on Cc opens no snooze tray" none "$(dialog)"
expect "Tab reaches the subject" held "$(tab_in_card_to Tab "$(printf 'text\tSubject')")"
xdotool type --delay 30 'Keys stay here'
xdotool key Tab
xdotool type --delay 30 'typed in the card'
expect "no key on the card changed a thread" "$before" "$(changes)"
xdotool key ctrl+Return
sleep_through_undo
expect "Ctrl+Return sends" 0 "$(wait_for 0 headings)"
on_list() { [[ "$(focused)" =~ ^list\ item$'\t' ]] && echo yes || echo no; }
expect "after the send the keyboard is back on a row of the list" yes "$(wait_for yes on_list)"

# A reply sent from the open thread gives the keyboard back to where it was, the list.
xdotool key Return
reply_shown() { names_tree | awk -F'\t' '$2 == "panel" && $3 == "Reply" { found = 1 } END { print found ? "shown" : "none" }'; }
xdotool key r
expect "R opens the reply" shown "$(wait_for shown reply_shown)"
expect "with the keyboard in its body" yes "$(moved "$(focus_moves text "")")"
xdotool type --delay 30 'Thanks'
xdotool key ctrl+Return
sleep_through_undo
expect "Ctrl+Return sends the reply" none "$(wait_for none reply_shown)"
expect "after the reply's send the keyboard is back on a row of the list" yes "$(wait_for yes on_list)"

# The search field and the palette type their own keys.
before=$(changes)
xdotool key slash
expect "/ opens the search with the keyboard in its field" held "$(wait_state text 'Search all mail' focused)"
xdotool type --delay 30 'as'
xdotool key BackSpace Delete Escape Escape
xdotool key ctrl+k
palette_field() { "$reader" focused "$pid" 10 | awk -F'\t' '$1 == "text" { print "held"; exit } END { if (NR == 0) print "no" }'; }
expect "Ctrl+K opens the palette with the keyboard in its field" held "$(wait_for held palette_field)"
xdotool type --delay 30 'as'
xdotool key BackSpace Delete Tab Down Escape
sleep 1
expect "no key in the search or the palette changed a thread" "$before" "$(changes)"

# Settings: the arrows on a section's controls are theirs.
settings_panel() { names_tree | awk -F'\t' '$2 == "panel" && $3 == "Settings" { found = 1 } END { print found ? "shown" : "none" }'; }
section() { names_tree | awk -F'\t' '$2 == "scroll pane" { print $3; exit }'; }
compact() { grep -o '"rowDensity":"[a-zA-Z]*"' "$XDG_CONFIG_HOME/velmo/defaults.json" 2>/dev/null | head -1; }
before=$(changes)
density=$(compact)
before_settings=$(focused)
xdotool key ctrl+comma
expect "Ctrl+, opens the settings" shown "$(wait_for shown settings_panel)"
for _ in $(seq 1 12); do
  [[ "$(section)" == Appearance ]] && break
  xdotool key Down
  sleep 0.3
done
expect "Down from the section list reaches Appearance" Appearance "$(section)"
xdotool key Tab a Delete Down
sleep 1
expect "Down on Appearance's option stays in Appearance" Appearance "$(section)"
xdotool key space
sleep 1
expect "and Space there leaves Compact rows as it was" "$density" "$(compact)"
# Up past the section's first control reaches the header's Back, where the arrows still are the
# controls' own: only the section list moves between sections.
for _ in 1 2 3 4 5 6; do
  xdotool key Up
  sleep 0.3
done
sleep 1
expect "Up past the first option and on Back stays in Appearance" Appearance "$(section)"
xdotool key Escape
expect "Escape closes the settings" none "$(wait_for none settings_panel)"
expect "the keyboard was somewhere before the settings" yes "$([[ -n "$before_settings" ]] && echo yes || echo no)"
expect "and Escape gives it back there" "$before_settings" "$(wait_focused "$before_settings")"
expect "no key in the settings changed a thread" "$before" "$(changes)"

# A to-do's note.
extents_from() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && index($3, name) == 1 && $5 != "none" { print $5; exit }'; }
before=$(changes)
click_at "$(wait_output 40 extents_from 'push button' 'To-dos')"
todo_dialog=none
for _ in $(seq 1 10); do
  xdotool key t
  todo_dialog=$(wait_output 8 dialog)
  [[ "$todo_dialog" == "New to-do" ]] && break
done
expect "T opens the to-do tray" "New to-do" "$todo_dialog"
xdotool type --delay 30 'Call Bob'
xdotool key Return
expect "the tray closed" none "$(wait_for none dialog)"
click_at "$(wait_output 40 extents_from text 'Add a note')"
expect "a click puts the keyboard in the note" held "$(wait_state text 'Add a note' focused)"
xdotool type --delay 30 'asj'
xdotool key BackSpace Delete
# Tab out of the note reaches the pane's Add a step and then the column's divider, where D and
# Delete act on nothing behind them.
xdotool key Tab d Tab Delete
sleep 1
expect "no key in the note or after it changed a thread" "$before" "$(changes)"
expect "and D after the note left the to-do open" yes \
  "$([[ "$(names_tree | awk -F'\t' '$3 == "To-do, Call Bob, open" { print "open"; exit }')" == open ]] && echo yes || echo no)"

# The Menu key and Shift+F10 open a to-do row's menu and a step's menu.
click_at "$(wait_output 40 extents_from 'push button' 'To-do, Call Bob')"
expect "a click puts the keyboard on the to-do's row" yes "$(moved "$(focus_moves "push button" "To-dos")")"
menu_opens "a to-do row"
xdotool key Return shift+t
expect "Shift+T puts the keyboard in New step" held "$(wait_state text 'New step' focused)"
xdotool type --delay 30 'Buy milk'
xdotool key Return Escape
# Under load the pane may still be laying out the new step when its extents are read, and a click
# from stale extents lands beside the row: the row is found again for each try.
step_focus=""
for _ in 1 2 3 4; do
  click_at "$(wait_output 40 extents_from text 'Step, Buy milk')"
  step_focus=$(focus_moves text "" 5)
  [[ -n "$step_focus" ]] && break
done
expect "a click puts the keyboard in the step" yes "$(moved "$step_focus")"
menu_opens "a step"

finish
