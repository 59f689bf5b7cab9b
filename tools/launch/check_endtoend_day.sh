#!/usr/bin/env bash
# A day's mail work end to end: the real application under Xvfb on its own session bus, with a
# private keyring and python3-dbusmock's notification daemon, against the loopback Google and
# Gmail of fake_sign_in_services over real HTTP (tools/launch/endtoend_session.sh). The account is
# added through Settings as a person would, its mail synced, and then each step is driven by keys
# and clicks and read back in the window (the accessibility bus), the store (the profile's
# mail.sqlite) and the fake's own record of what Gmail received:
#   three threads read, each marked read once at Gmail;
#   archive, trash and a snooze until a typed time, each undone by Ctrl+Z, the thread back in the
#   inbox at Gmail;
#   search by a word, by from: completed from its suggestions, by a quoted phrase and by
#   has:attachment, a result opened and Escape back out to the inbox;
#   Ctrl+K over an open thread reaching each command the palette lists for it, one run from it;
#   a Must-see arrival at the fake raising one notification, whose Archive button archives it;
#   in Settings ▸ Accounts a Gmail label renamed and merged into another, each undone by Ctrl+Z
#   (the merge's deletion waits out the undo window, so it never reaches Gmail);
#   a thread put in a space, in a new space, and in a new space whose own undo comes after its
#   notice, each undone by Ctrl+Z and the space's label off the thread at Gmail;
# and at the end no change reached Gmail twice.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_day.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
plan="Floor plan draft"
invoice="Invoice 2025-03"
add_account "$lunch" "$plan" "$invoice"
timeout 10 xdotool windowfocus --sync "$window"

# Reading: the unread threads lose their mark in the window, the store and at Gmail, once each.
for subject in "$invoice" "$lunch" "$plan"; do open_thread "$subject"; done
for pair in "t3 m4 $invoice" "t1 m1 Lunch on Friday" "t2 m3 $plan"; do
  read -r thread message subject <<<"$pair"
  expect "\"$subject\" reads as read in the list" 0 "$(wait_for 0 bash -c "$(declare -f rows rows_with); reader='$reader' pid=$pid rows_with '$subject, Unread'")"
  expect "\"$subject\" is read in the store" 0 "$(wait_for 0 unread_in_store "$thread")"
  expect "\"$subject\" is read at Gmail" no "$(wait_for no fake_has "$message" UNREAD)"
done
expect "each thread was marked read once" "1 1" \
  "$(changes_with 'threads/t3/modify' '"removeLabelIds":["UNREAD"]') $(changes_with 'threads/t1/modify' '"removeLabelIds":["UNREAD"]')"

# Archive and trash, each undone: the row leaves and comes back, and Gmail follows both ways.
# The undo is offered for ten seconds: the fake and the store are read first, the window (a reading
# of the tree takes seconds on a busy machine) last, and Ctrl+Z goes as soon as all three hold.
triage_and_undo() {  # what, key, thread, message, subject, label at Gmail, whether Gmail holds it after
  local what=$1 key=$2 thread=$3 message=$4 subject=$5 label=$6 after=$7
  open_thread "$subject" || return
  xdotool key "$key"
  expect "$what reaches Gmail" "$after" "$(wait_for "$after" fake_has "$message" "$label")"
  expect "$what takes \"$subject\" out of the inbox in the store" 0 "$(wait_for 0 in_inbox "$thread")"
  expect "$what takes it out of the list" 0 "$(wait_for 0 rows_with "$subject")"
  xdotool key ctrl+z
  expect "Ctrl+Z puts \"$subject\" back in the inbox at Gmail" yes "$(wait_for yes fake_has "$message" INBOX)"
  expect "and in the store" 1 "$(wait_for 1 in_inbox "$thread")"
  expect "and in the list" 1 "$(wait_for 1 rows_with "$subject")"
}
triage_and_undo "Archive" a t3 m4 "$invoice" INBOX no
triage_and_undo "Trash" Delete t1 m1 "$lunch" TRASH yes
expect "Trash left no trash label at Gmail" no "$(wait_for no fake_has m1 TRASH)"

# Snooze with a typed time, undone: the tray takes "tomorrow 9am", the thread leaves the inbox for
# Gmail's snooze label with its wake time in the store, and Ctrl+Z brings it back.
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
wake_of() { sql "SELECT wake_at FROM snooze WHERE thread_id = '$1'"; }
snooze_label=$(sql "SELECT id FROM label WHERE name = 'Snoozed'")
expect "the snooze label is Gmail's" yes "$([[ -n "$snooze_label" && "$(ask "changes $home/changes.txt")" -gt 0 ]] &&
  grep -qF '"name":"Snoozed"' "$home/changes.txt" && echo yes || echo no)"
open_thread "$invoice"
xdotool key s
expect "S opens the snooze tray" Snooze "$(wait_for Snooze dialog)"
expect "with the keyboard in its field" held "$(wait_state text "Snooze until" focused)"
xdotool type --delay 40 'tomorrow 9am'
nine=$(( $(date -d 'tomorrow 09:00' +%s) * 1000 ))
xdotool key Return
expect "the snooze reaches Gmail" "no yes" "$(wait_for no fake_has m4 INBOX) $(fake_has m4 "$snooze_label")"
woken=$(wait_output 80 wake_of t3)
expect "the store wakes it tomorrow at nine" yes \
  "$([[ "$woken" == "$nine" || "$woken" == "$(( $(date -d 'tomorrow 09:00' +%s) * 1000 ))" ]] && echo yes || echo no)"
expect "the snooze takes it out of the list" 0 "$(wait_for 0 rows_with "$invoice")"
xdotool key ctrl+z
expect "Ctrl+Z puts it back in the inbox at Gmail" "yes no" "$(wait_for yes fake_has m4 INBOX) $(wait_for no fake_has m4 "$snooze_label")"
expect "and leaves no wake time in the store" "" "$(wait_for "" wake_of t3)"
expect "and the row is back" 1 "$(wait_for 1 rows_with "$invoice")"

# Search: a word, a sender completed from the suggestions, a quoted phrase and has:attachment, each
# read against the store; a result opened, and Escape back out: the thread closes, the text clears,
# the search closes and the inbox's three threads are back.
field="Search all mail"
announced() { names_tree | awk -F'\t' '$2 == "status bar" { print $3; exit }'; }
panel_shows() { names_tree | awk -F'\t' -v name="$1" '$2 == "panel" && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
row_count() { rows | grep -c .; }
# Replaces the search text with the typed query and waits for that many results.
search_for() {  # query, how many
  xdotool key ctrl+a BackSpace
  xdotool type --delay 60 "$1"
  expect "the search $1 finds $2" "$2" "$(wait_for "$2" row_count)"
}
before_search=$(ask "changes $home/changes.txt")
xdotool key slash
expect "/ puts the keyboard in the search field" held "$(wait_state text "$field" focused)"
search_for river 1
expect "the word finds the lunch" 1 "$(rows_with "$lunch")"
search_for '"new place"' 1
expect "the phrase finds the lunch" 1 "$(rows_with "$lunch")"
search_for has:attachment "$(sql "SELECT count(*) FROM thread WHERE has_attachment = 1")"
expect "has:attachment finds the floor plan" 1 "$(rows_with "$plan")"
xdotool key ctrl+a BackSpace
xdotool type --delay 60 "from:ca"
expect "from: shows the suggestions" shown "$(wait_for shown panel_shows Suggestions)"
suggested=$(names_tree | awk -F'\t' '$2 == "push button" && $4 == "Completes the search" { print $3; exit }')
expect "the sender is suggested" "Cal Ortiz, cal@example.net" "$suggested"
xdotool key Tab
expect "Tab completes the sender: the sender's mail" "1 1" "$(wait_for 1 row_count) $(rows_with "Cal Ortiz")"
open_thread "$plan"
xdotool key Escape
expect "Escape closes the result" shown "$(wait_for shown panel_shows "No thread open")"
expect "and keeps the results" 1 "$(row_count)"
xdotool key Escape
expect "a second Escape clears the text" shown "$(wait_for shown panel_shows "Recent searches")"
xdotool key Escape
expect "a third closes the search" "Search closed" "$(wait_for "Search closed" announced)"
expect "the inbox is back" 3 "$(wait_for 3 row_count)"
expect "searching changed nothing at Gmail" "$before_search" "$(ask "changes $home/changes.txt")"

# Ctrl+K reaches each command the palette lists for the open thread: typed, each is the first row
# and selected; "Mark as unread" then runs from it, at Gmail and in the store.
palette_shows() { names_tree | awk -F'\t' '$2 == "dialog" && $3 == "Command palette" { found = 1 } END { print found ? "yes" : "no" }'; }
open_palette() {
  local opened=no
  for _ in $(seq 1 10); do
    xdotool key ctrl+k
    opened=$(wait_for yes palette_shows)
    [[ "$opened" == yes ]] && break
  done
  echo "$opened"
}
result_rows() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "label" || $1 == "push button" { print $1 "\t" $2 "\t" $3 }'; }
selected_first() { result_rows | awk -F'\t' '$1 == "push button" { print ($3 == "selected") ? $2 : "-"; exit }'; }
open_thread "$plan"
expect "Ctrl+K opens the palette over the thread" yes "$(open_palette)"
commands=$(wait_output 40 bash -c "$(declare -f result_rows); reader='$reader' pid=$pid result_rows" |
  awk -F'\t' '$1 == "label" { inside = ($2 == "Thread") } inside && $1 == "push button" { print $2 }')
expect "the palette lists the thread's commands" yes "$([[ $(grep -c . <<<"$commands") -ge 8 ]] && echo yes || echo no)"
while IFS= read -r command; do
  [[ -n "$command" ]] || continue
  xdotool key ctrl+a BackSpace
  xdotool type --delay 40 "${command%%, shortcut *}"
  expect "typing reaches \"$command\"" "$command" "$(wait_for "$command" selected_first)"
done <<<"$commands"
xdotool key ctrl+a BackSpace
xdotool type --delay 40 "Mark as unread"
expect "Mark as unread is first" "Mark as unread, shortcut U" "$(wait_for "Mark as unread, shortcut U" selected_first)"
xdotool key Return
expect "Return closes the palette" no "$(wait_for no palette_shows)"
expect "and marks the thread unread at Gmail" yes "$(wait_for yes fake_has m3 UNREAD)"
expect "and in the store" 1 "$(wait_for 1 unread_in_store t2)"

# A Must-see arrival while the window is not active: one notification, whose Archive button
# archives the thread at Gmail, in the store and in the list. Without a window manager the
# pointer's window counts as focused, so the window moves down the screen (it fills it) and the
# pointer leaves it for the corner above, with the focus.
root_window=$(xwininfo -root | awk '/Window id/ { print $4 }')
xdotool windowmove "$window" 200 150
away() {
  xdotool mousemove 5 5
  xdotool windowfocus "$root_window" 2>/dev/null
}
away
expect "a new mail reaches the fake" "delivered arrival-1" "$(ask deliver)"
arrival="Just arrived: draft of the proposal"
arrived_away() {
  away
  rows_with "$arrival"
}
# An inactive window polls Gmail once a minute.
expect "the new mail's row shows in the list" 1 "$(wait_long 1 480 arrived_away)"
expect "it is Must see in the store" "mustSee 1" "$(sql "SELECT stack || ' ' || in_inbox FROM thread WHERE id = 'arrival-1'")"
notified() { $daemon_tool count; }
expect "the inactive window's Must-see arrival is one notification" 1 "$(wait_long 1 120 notified)"
buttons=$($daemon_tool buttons 1)
expect "with an Archive button" yes "$(grep -qx Archive <<<"$buttons" && echo yes || echo no)"
$daemon_tool press 1 Archive
expect "the Archive button archives it at Gmail" no "$(wait_long no 120 fake_has arrival-1 INBOX)"
expect "and in the store" 0 "$(wait_for 0 in_inbox arrival-1)"
expect "and its row left the list" 0 "$(wait_for 0 rows_with "$arrival")"
expect "one notification in all" 1 "$(notified)"

# Settings ▸ Accounts: a Gmail label renamed and the rename undone, then merged into another and
# the merge undone, each read in the settings, the store and Gmail's labels.
xdotool windowmove "$window" 0 0
timeout 10 xdotool windowfocus --sync "$window"
show_settings
label_row() { names_tree | awk -F'\t' -v name="$1" '$2 == "panel" && index($3, name ", ") == 1 { print $3; exit }'; }
label_in_store() { sql "SELECT count(*) FROM label WHERE name = '$1'"; }
# Gives the label's row the keyboard by a click on its name, and opens its tray by the key.
label_tray() {  # label, key, dialog
  press label "$1" || return 1
  xdotool key "$2"
  expect "$2 opens \"$3\"" "$3" "$(wait_for "$3" dialog)"
}
label_tray Projects r "Rename Projects in Gmail"
expect "with the keyboard in the name" held "$(wait_state text "New name" focused)"
xdotool key ctrl+a BackSpace
xdotool type --delay 40 "Building"
xdotool key Return
expect "the rename reaches Gmail" "Label_1 missing" "$(wait_for Label_1 ask "label-id Building") $(ask "label-id Projects")"
expect "and the store" "1 0" "$(wait_for 1 label_in_store Building) $(label_in_store Projects)"
# The settings' row and the undo offer in one reading of the tree: the undo lasts ten seconds.
row_and_offer() {  # row's name prefix, offer
  names_tree | awk -F'\t' -v name="$1" -v offer="$2" '
    $2 == "panel" && index($3, name ", ") == 1 && !row { row = $3 }
    $3 == offer { offered = 1 }
    END { print (row ? row : "no row") ", " (offered ? "offered" : "not offered") }'
}
expect "and the settings, which offer the undo" "Building, 1 thread, Not in inbox, offered" \
  "$(wait_for "Building, 1 thread, Not in inbox, offered" row_and_offer Building "Renamed to Building")"
xdotool key ctrl+z
expect "Ctrl+Z renames it back at Gmail" Label_1 "$(wait_for Label_1 ask "label-id Projects")"
expect "in the store" 1 "$(wait_for 1 label_in_store Projects)"
expect "and in the settings" "Projects, 1 thread, Not in inbox" "$(wait_for "Projects, 1 thread, Not in inbox" label_row Projects)"

label_tray Plans m "Merge Plans into"
press "push button" "Projects, 1 thread"
expect "a chosen label asks to confirm" "Merge Plans into Projects?" "$(wait_for "Merge Plans into Projects?" dialog)"
delete_after="Delete Plans in Gmail afterwards"
[[ " $(states_of "check box" "$delete_after") " == *" checked "* ]] || press "check box" "$delete_after"
expect "the merge will delete Plans" held "$(wait_state "check box" "$delete_after" checked)"
# The deletion waits out the undo window before it goes to Gmail; Ctrl+Z within it takes the
# merge back and the deletion never leaves.
held_deletion() { sql "SELECT count(*) FROM pending_action WHERE state = 'queued' AND payload LIKE '%Label_2%'"; }
press "push button" "Merge and delete"
expect "the merge takes Plans out of the store" 0 "$(wait_for 0 label_in_store Plans)"
expect "while its deletion waits for the undo window" "Label_2 1" "$(ask "label-id Plans") $(held_deletion)"
expect "the settings drop Plans and offer the undo" "no row, offered" \
  "$(wait_for "no row, offered" row_and_offer Plans "Merged into Projects")"
xdotool key ctrl+z
expect "Ctrl+Z brings Plans back in the store" 1 "$(wait_for 1 label_in_store Plans)"
expect "and in the settings" "Plans, 0 threads, Not in inbox" "$(wait_for "Plans, 0 threads, Not in inbox" label_row Plans)"
expect "and drops the deletion" 0 "$(wait_for 0 held_deletion)"
expect "which never reached Gmail" "Label_2 0" "$(ask "label-id Plans") $(changes_with "DELETE " labels/Label_2)"

# A Gmail label on a thread and a thread moved to a new space, each undone. A space of this
# computer files its threads under a Gmail label of its own, "Spaces/NAME": Projects, made a space
# from its Gmail label in Settings, labels the invoice by the space bar's tray, and a space named
# in the tray makes its label at Gmail for the lunch. Each is read at Gmail, in the store's labels
# of the thread and in its row ("In SPACE"), and taken back by Ctrl+Z.
# The row's buttons show while it has the pointer or the keyboard: a click on its name first.
press label Projects
press "push button" "Make a space from Projects"
space_named() { sql "SELECT count(*) FROM space WHERE name = '$1'"; }
expect "Make a space makes the space Projects" 1 "$(wait_for 1 space_named Projects)"
press "push button" "Back to mail"
labelled_in_store() { sql "SELECT count(*) FROM thread_label WHERE thread_id = '$1' AND label_id = '$2'"; }
rows_in_space() { rows | grep -F -- "$1" | grep -cF -- "In $2"; }
label_made() { local id; id=$(ask "label-id $1"); [[ "$id" != missing ]] && echo "$id"; }
# The undo lasts ten seconds: Gmail and the store are read first, the row (a reading of the tree
# takes seconds on a busy machine) last, and Ctrl+Z goes as soon as all three hold.
space_and_undo() {  # what, thread, message, subject, space
  local what=$1 thread=$2 message=$3 subject=$4 space=$5 label
  label=$(wait_output 80 label_made "Spaces/$space")
  expect "$what makes the label Spaces/$space at Gmail" yes "$([[ -n "$label" ]] && echo yes || echo no)"
  expect "$what reaches Gmail" yes "$(wait_for yes fake_has "$message" "$label")"
  expect "and the store" 1 "$(wait_for 1 labelled_in_store "$thread" "$label")"
  expect "and the row" 1 "$(wait_for 1 rows_in_space "$subject" "$space")"
  xdotool key ctrl+z
  expect "Ctrl+Z takes the label off at Gmail" no "$(wait_for no fake_has "$message" "$label")"
  expect "and in the store" 0 "$(wait_for 0 labelled_in_store "$thread" "$label")"
  expect "and the row leaves the space" 0 "$(wait_for 0 rows_in_space "$subject" "$space")"
}
open_thread "$invoice"
xdotool key space
expect "the space bar opens the space tray" "Add to a space" "$(wait_for "Add to a space" dialog)"
xdotool key 1
space_and_undo "The label" t3 m4 "$invoice" Projects

# Opens the thread, its space tray with the space bar, and names a new space there with N.
new_space_in_tray() {  # subject name
  open_thread "$1"
  xdotool key space
  expect "the tray opens for \"$1\"" "Add to a space" "$(wait_for "Add to a space" dialog)"
  xdotool key n
  expect "N names a new space" "Add to a new space" "$(wait_for "Add to a new space" dialog)"
  xdotool type --delay 40 "$2"
  xdotool key Return
  expect "Return makes the space $2" 1 "$(wait_for 1 space_named "$2")"
}
new_space_in_tray "$lunch" Kitchen
space_and_undo "The move" t1 m1 "$lunch" Kitchen

# A space named in the tray, undone after its notice has gone: Ctrl+Z is then the window's "Undo
# New Space", which takes the space's label off the thread at Gmail as well as the space and the
# row's chip off the screen, so Gmail and the window agree after it.
new_space_in_tray "$invoice" Clients
clients=$(wait_output 80 label_made "Spaces/Clients")
expect "the invoice carries Spaces/Clients at Gmail" yes "$(wait_for yes fake_has m4 "$clients")"
expect "and its row the space" 1 "$(wait_for 1 rows_in_space "$invoice" Clients)"
expect "the notice's undo time runs out" none "$(wait_slow none 30 role_named "push button" "Undo")"
expect "the main menu offers the new space's undo" yes \
  "$(open_main_menu | grep -qxF "Undo New Space" && echo yes || echo no)"
close_menu
xdotool key ctrl+z
expect "Ctrl+Z takes the space away" 0 "$(wait_for 0 space_named Clients)"
expect "and the label off the invoice at Gmail" no "$(wait_for no fake_has m4 "$clients")"
expect "and in the store" 0 "$(wait_for 0 labelled_in_store t3 "$clients")"
expect "and the row's chip" 0 "$(wait_for 0 rows_in_space "$invoice" Clients)"

expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
