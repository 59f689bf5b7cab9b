#!/usr/bin/env bash
# The day's mail work by the keyboard alone, end to end: the real application over the loopback
# Google and Gmail of fake_sign_in_services (tools/launch/endtoend_session.sh), the pointer never
# used. The account is added in Settings by Tab and Return, three threads are read by J and
# Return, archive, trash and a snooze until a typed time are each undone by Ctrl+Z, a word and a
# sender completed by Tab are searched and a result opened and left by Escape, Ctrl+K runs a
# command, and Settings open by Ctrl+,; each read in the window, the store and at Gmail. On every
# screen met, every control in the accessibility tree has a name and a role: the check prints any
# unnamed one (its role and where it is drawn) and fails.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_keys.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
plan="Floor plan draft"
invoice="Invoice 2025-03"

# The roles a person acts on. A node of one of them without a name, or with only the name the
# toolkit makes up from its class ("gtkmm__GtkButton"), is a control nobody can tell.
controls='^(push button|toggle button|check box|radio button|text|entry|password text|combo box|list item|menu item|check menu item|radio menu item|slider|spin button|link|page tab|switch|table cell|tree item)$'
made_up='^(gtkmm__|(Gtk|Adw|Velmo)[A-Z][A-Za-z]*$)'
unnamed() { tree | awk -F'\t' -v roles="$controls" -v made="$made_up" '$2 ~ roles && ($3 == "" || $3 ~ made) { print $2 " at " $5 }'; }
# Fails with the list of the unnamed controls of this screen.
all_named() {  # screen
  expect "every control of $1 has a name" "" "$(unnamed)"
}
# What held the keyboard on Tab's way (tab_to): any node without a role of its own (a filler) or
# without a name is kept for the end.
met_badly=""
# Tab until the node holds the keyboard, up to 60 times; "held" or "no". One reading of the
# focused nodes a Tab serves both questions: each reading walks the whole tree.
tab_to() {  # role, name
  local focused first
  for _ in $(seq 1 60); do
    focused=$("$reader" focused "$pid")
    first=$(head -1 <<<"$focused")
    if [[ -n "$first" ]] && ! awk -F'\t' -v roles="$controls" -v made="$made_up" \
        '$1 !~ /^(filler|unknown|invalid|redundant object)$/ && $2 != "" && $2 !~ made { ok = 1 } END { exit !ok }' <<<"$first"; then
      met_badly+="${first//$'\t'/ }"$'\n'
    fi
    awk -F'\t' -v role="$1" -v name="$2" '$1 == role && $2 == name { found = 1 } END { exit !found }' <<<"$focused" &&
      { echo held; return; }
    xdotool key Tab
  done
  echo no
}

# The account, added by the keyboard: Ctrl+, and Tab to "Add account", then back to the mail.
start_velmo --window-size=1280x800
# The pointer stays in a corner of the screen, over the window, and never moves.
xdotool mousemove 1279 799
show_settings
expect "on Accounts" shown "$(wait_for shown named "The mailboxes Velmo reads. A short name tells them apart in All.")"
all_named "Settings, Accounts"
expect "Tab reaches Add account" held "$(tab_to "push button" "Add account")"
xdotool key Return
expect "the added account is up to date" shown "$(wait_long shown 160 row_with ann@example.com "Up to date")"
expect "Tab reaches Back to mail" held "$(tab_to "push button" "Back to mail")"
xdotool key Return
end_labels_review
for subject in "$lunch" "$plan" "$invoice"; do
  expect "\"$subject\" is in the list" 1 "$(wait_long 1 160 rows_with "$subject")"
done

# The name of the selected place of the list: a thread row named by its sentence, or a section's
# heading, where J and K stop between the sections. Only a row named by its sentence counts: the
# list's own wrapper around a row can hold the selected state too, without a name.
places_of_list() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "heading" || ($1 == "list item" && $2 ~ /, /)'; }
# One reading of the list: $place, the name of its selected place, and $at_top, "heading" while
# its first place, its first section's heading, is selected ("below" otherwise). A reading walks
# the whole tree, so each step reads the list once and the next step starts from that reading.
read_list() {
  local places
  places=$(places_of_list)
  place=$(awk -F'\t' '$3 == "selected" { print $2; exit }' <<<"$places")
  at_top=$(awk -F'\t' 'NR == 1 { print ($1 == "heading" && $3 == "selected") ? "heading" : "below"; exit }' <<<"$places")
}
first_row() { rows | head -1; }
# The key, then readings of the list with a deadline of 20 s until the selection has moved, so
# that no key lands on a list still moving.
step() {  # key
  local before=$place deadline=$((SECONDS + 20))
  xdotool key "$1"
  while :; do
    read_list
    [[ (-n "$place" && "$place" != "$before") || $SECONDS -ge $deadline ]] && break
    sleep 0.25
  done
}
# Selects the thread's row by K to the top and J down, and opens it with Return.
open_by_keys() {  # subject
  local shown=none top
  top=$(wait_output 80 first_row)
  read_list
  for _ in $(seq 1 8); do
    [[ -n "$top" && "$place" == "$top" ]] && break
    # Above the first row there is only its section's heading.
    if [[ "$at_top" == heading ]]; then step j; else step k; fi
  done
  for _ in $(seq 1 8); do
    [[ "$place" == *"$1"* ]] && break
    step j
  done
  expect "J selects \"$1\"" yes "$([[ "$place" == *"$1"* ]] && echo yes || echo no)"
  xdotool key Return
  shown=$(wait_for shown heading_shows "$1")
  expect "J and Return open \"$1\"" shown "$shown"
}

# Reading: each thread opened by the keys and closed by Escape is read in the store and at Gmail.
for pair in "t3 m4 $invoice" "t1 m1 $lunch" "t2 m3 $plan"; do
  read -r thread message subject <<<"$pair"
  open_by_keys "$subject"
  expect "\"$subject\" is read in the store" 0 "$(wait_for 0 unread_in_store "$thread")"
  expect "and at Gmail" no "$(wait_for no fake_has "$message" UNREAD)"
  xdotool key Escape
done
open_by_keys "$plan"
all_named "the mail with a thread open"

# Archive, trash and snooze by their keys, each undone by Ctrl+Z.
triage_by_keys() {  # what, key, thread, message, subject, label at Gmail, whether Gmail holds it after
  local what=$1 key=$2 thread=$3 message=$4 subject=$5 label=$6 after=$7
  open_by_keys "$subject"
  xdotool key "$key"
  expect "$what reaches Gmail" "$after" "$(wait_for "$after" fake_has "$message" "$label")"
  expect "$what takes \"$subject\" out of the inbox in the store" 0 "$(wait_for 0 in_inbox "$thread")"
  xdotool key ctrl+z
  expect "Ctrl+Z puts \"$subject\" back in the inbox at Gmail" yes "$(wait_for yes fake_has "$message" INBOX)"
  expect "and in the store" 1 "$(wait_for 1 in_inbox "$thread")"
  expect "and in the list" 1 "$(wait_for 1 rows_with "$subject")"
}
triage_by_keys "Archive" a t3 m4 "$invoice" INBOX no
triage_by_keys "Trash" Delete t1 m1 "$lunch" TRASH yes

dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
open_by_keys "$invoice"
xdotool key s
expect "S opens the snooze tray" Snooze "$(wait_for Snooze dialog)"
expect "with the keyboard in its field" held "$(wait_state text "Snooze until" focused)"
all_named "the snooze tray"
xdotool type --delay 40 'tomorrow 9am'
xdotool key Return
expect "the snooze reaches Gmail" no "$(wait_for no fake_has m4 INBOX)"
expect "and the store" 0 "$(wait_for 0 in_inbox t3)"
xdotool key ctrl+z
expect "Ctrl+Z puts it back in the inbox at Gmail" yes "$(wait_for yes fake_has m4 INBOX)"
expect "and in the list" 1 "$(wait_for 1 rows_with "$invoice")"

# Search by a word and by a sender completed with Tab, a result opened by the keys, and Escape
# back out step by step.
field="Search all mail"
announced() { names_tree | awk -F'\t' '$2 == "status bar" { print $3; exit }'; }
panel_shows() { names_tree | awk -F'\t' -v name="$1" '$2 == "panel" && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
row_count() { rows | grep -c .; }
xdotool key Escape
xdotool key slash
expect "/ puts the keyboard in the search field" held "$(wait_state text "$field" focused)"
all_named "the search's recent searches"
xdotool type --delay 60 river
expect "the word finds the lunch" "1 1" "$(wait_for 1 row_count) $(rows_with "$lunch")"
xdotool key ctrl+a BackSpace
xdotool type --delay 60 "from:ca"
expect "from: shows the suggestions" shown "$(wait_for shown panel_shows Suggestions)"
all_named "the search's suggestions"
xdotool key Tab
expect "Tab completes the sender" "1 1" "$(wait_for 1 row_count) $(rows_with "Cal Ortiz")"
xdotool key Return
expect "Return gives the keyboard to the results" no "$(wait_for no bash -c "[[ \" \$('$reader' states $pid text '$field' 10) \" == *' focused '* ]] && echo held || echo no")"
xdotool key j Return
expect "J and Return open the result" shown "$(wait_for shown heading_shows "$plan")"
all_named "an open search result"
xdotool key Escape
expect "Escape closes the result" shown "$(wait_for shown panel_shows "No thread open")"
xdotool key Escape
expect "a second Escape clears the text" shown "$(wait_for shown panel_shows "Recent searches")"
xdotool key Escape
expect "a third closes the search" "Search closed" "$(wait_for "Search closed" announced)"
expect "the inbox is back" 3 "$(wait_for 3 row_count)"

# Ctrl+K over an open thread, a command typed and run by Return.
open_by_keys "$plan"
open_palette
all_named "the command palette"
xdotool type --delay 40 "Mark as unread"
selected_first() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "push button" { print ($3 == "selected") ? $2 : "-"; exit }'; }
expect "Mark as unread is first" "Mark as unread, shortcut U" "$(wait_for "Mark as unread, shortcut U" selected_first)"
xdotool key Return
expect "Return closes the palette" no "$(wait_for no palette_shows)"
expect "and marks the thread unread at Gmail" yes "$(wait_for yes fake_has m3 UNREAD)"

# Settings by Ctrl+,: the accounts' section and its Gmail labels list.
show_settings
expect "Settings open on Accounts" shown "$(wait_for shown named "The mailboxes Velmo reads. A short name tells them apart in All.")"
all_named "Settings with the account signed in"

expect "every control Tab met has a control's role and a name" "" "$(sort -u <<<"$met_badly" | sed '/^$/d')"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
