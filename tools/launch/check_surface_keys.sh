#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and checks that keys reach only what shows
# and holds the keyboard, as a person meets it:
#   in each to-do place (To-dos by a click in the sidebar, Today by Ctrl+T), over one to-do made
#   from a thread by J, T and Return: J, a click in "Add a note" and Tabs onto the pane's mail card,
#   then Delete (in To-dos) or D (in Today) takes the to-do away, and the keyboard stays with the
#   to-dos (the emptied list's New to-do holds it once the last one went; never the column
#   divider); then Tab, Tab,
#   Delete, Delete, A and U change no thread: the sidebar's Inbox, Must see and All unread counts
#   stay, and the practice store logs no change;
#   J, Return, S (the snooze tray), the reading toolbar's Reply run through the accessibility bus as
#   a screen reader runs it, then "Thanks", Return and "Second line" typed: the reply holds both
#   lines, nothing is snoozed (Later keeps its count, the store logs no change) and no new mail
#   opens.
# Every wait polls with a deadline; a key that must change nothing is given a second to do so.
# Usage: run_under_xvfb dbus-run-session -- check_surface_keys.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
# The role and name of the node that holds the keyboard; empty when none does.
focused() { "$reader" focused "$pid" 10 | cut -f1,2 | head -1; }
# The extents of the first drawn node of that role whose name starts with the text.
extents_starting() { tree | awk -F'\t' -v role="$1" -v start="$2" '$2 == role && index($3, start) == 1 && $5 != "none" { print $5; exit }'; }
# The sidebar's counts those keys changed, "49,873|7,010|16,333": Inbox, Must see, All unread;
# empty until the sidebar shows all three.
counts() {
  names_tree | awk -F'\t' '$2 == "push button" {
      if (match($3, /^Inbox, [0-9,]+ threads$/)) inbox = $3
      if (match($3, /^Must see, [0-9,]+ threads$/)) must = $3
      if (match($3, /^All, [0-9,]+ unread threads$/)) all = $3
    }
    END { sub(/^[^0-9]+/, "", inbox); sub(/^[^0-9]+/, "", must); sub(/^[^0-9]+/, "", all)
      sub(/ .*/, "", inbox); sub(/ .*/, "", must); sub(/ .*/, "", all)
      # Nothing until all three show, so a wait for them does not stop at a sidebar still filling.
      if (inbox != "" && must != "" && all != "") print inbox "|" must "|" all }'
}
later_count() { names_tree | awk -F'\t' '$2 == "push button" && match($3, /^Later, [0-9,]+ threads$/) { print $3; exit }'; }
# How many changes of threads the practice store has logged.
changes() { grep -c 'The practice store holds ' "$home/stderr"; }
# J, T and Return over the inbox: a to-do of the next thread, due today.
todo_from_thread() {
  local shown=none
  for _ in $(seq 1 20); do
    xdotool key j t
    shown=$(wait_output 8 dialog)
    [[ "$shown" == "New to-do" ]] && break
    [[ "$shown" != "" ]] && xdotool key Escape
  done
  expect "J and T open the to-do tray" "New to-do" "$shown"
  xdotool key Return
  expect "Return adds the to-do" none "$(wait_for none dialog)"
}
# Back to the inbox from a to-do place: its place in the sidebar, then a click on a thread row,
# which the keyboard follows.
back_to_inbox() {
  click_at "$(wait_output 80 extents_starting "push button" "Inbox, ")"
  click_at "$(wait_output 80 extents_starting "list item" "")"
  expect "a click on a row gives it the keyboard" "list item" "$(wait_for "list item" focused_role)"
}
focused_role() { focused | cut -f1; }
# What holds the keyboard, "none" while nothing does.
todo_focus() { local got; got=$(focused); echo "${got:-none}"; }
# Tabs from "Add a note", as a person presses them, until the pane's mail card holds the keyboard
# (at most eight). The name of the card holding the keyboard then.
tab_to_mail_card() {
  local got=""
  for _ in $(seq 1 8); do
    xdotool key Tab
    sleep 0.5
    got=$(wait_output 8 focused)
    [[ "$got" == "push button"$'\t'"Mail from "* ]] && break
  done
  [[ "$got" == "push button"$'\t'"Mail from "* ]] && echo "${got#*$'\t'}" || echo "not reached: $got"
}
# The keys that once reached the hidden list, in a shown to-do place whose to-do $1 takes away;
# $2 is what should hold the keyboard after it.
keys_in_todo_place() {  # removal key, wanted focus
  local note card
  note=$(wait_output 80 extents_starting text "Add a note")
  xdotool key j
  expect "the pane shows the to-do's note" yes "$([[ -n "$note" ]] && echo yes || echo no)"
  click_at "$note"
  expect "a click puts the keyboard in the note" "$(printf 'text\tAdd a note')" "$(wait_for "$(printf 'text\tAdd a note')" focused)"
  card=$(tab_to_mail_card)
  expect "Tab reaches the pane's mail card" yes "$([[ "$card" == "Mail from "* ]] && echo yes || echo no)"
  xdotool key "$1"
  # The toolkit moved the keyboard a frame after the card went: the reading comes a second later,
  # and the keys follow at once, as a person's do.
  sleep 1
  landed=$(todo_focus)
  # One at a time, as a person types them: each lands where the one before left the keyboard.
  for key in Tab Tab Delete Delete a u; do
    xdotool key "$key"
    sleep 0.5
  done
  sleep 1
  expect "after $1 the keyboard stays with the to-dos" "$2" "$landed"
  expect "no key in the to-do place changed a thread" "$before" "$(changes)"
  expect "and the counts stay" "$counted" "$(wait_output 8 counts)"
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
counted=$(wait_output 80 counts)
expect "the sidebar shows the counts" yes "$([[ "$counted" =~ ^[0-9,]+\|[0-9,]+\|[0-9,]+$ ]] && echo yes || echo no)"

todo_from_thread
before=$(changes)
click_at "$(wait_output 80 extents_starting "push button" "To-dos")"
keys_in_todo_place Delete "$(printf 'push button\tNew to-do')"

# Today by its key, over a to-do of its own.
back_to_inbox
todo_from_thread
before=$(changes)
xdotool key ctrl+t
expect "Ctrl+T shows Today" yes "$([[ -n "$(wait_output 80 extents_starting text "Add a note")" ]] && echo yes || echo no)"
keys_in_todo_place d "$(printf 'push button\tNew to-do')"

# A reply opened under the snooze tray through the accessibility bus takes the typing.
back_to_inbox
later=$(wait_output 80 later_count)
before=$(changes)
xdotool key j Return
expect "Return opens the thread" shown "$(wait_long shown 80 role_named "push button" "Reply")"
expect "S opens the snooze tray" shown "$(press_until dialog Snooze s)"
expect "the reading toolbar's Reply runs over the bus" done "$("$reader" action "$pid" "push button" "Reply" Click 10)"
expect "opening the reply closes the tray" none "$(wait_for none dialog)"
expect "with the keyboard in the reply" "$(printf 'text\tMessage')" "$(wait_for "$(printf 'text\tMessage')" focused)"
xdotool type --delay 40 "Thanks"
xdotool key Return
xdotool type --delay 40 "Second line"
reply_text() { "$reader" texts "$pid" 10 | awk -F'\t' '$1 == "text" && $2 == "Message" { print $4; exit }'; }
expect "the reply holds both lines" "Thanks Second line" "$(wait_for "Thanks Second line" reply_text)"
expect "nothing is snoozed" "$later" "$(later_count)"
expect "and the practice store logs no change" "$before" "$(changes)"
expect "no new mail opens" 0 "$(names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' ')"
stop_velmo

finish
