#!/usr/bin/env bash
# The Gmail labels' keys in the real application, on one fake account whose Gmail labels wait for
# their review, driven by xdotool and read over the accessibility bus:
#   in Settings ▸ Accounts a click on [News] gives its row the keyboard: Shift+Down moves it below
#   Travel, Space opens its stack menu under the row's stack picker, and after the menu's Escape
#   "2" makes it count as inbox, FYI; R opens its rename tray, where Return and Space on Cancel
#   close it with the stored name unchanged and Return on Rename stores a new one; M and Return
#   open the merge's last step, where Return and Space on Cancel merge nothing;
#   the labels card stays away while the settings cover the window and shows once they close, over
#   columns that assistive technologies no longer meet; while it shows Ctrl+K opens no palette and
#   Ctrl+, no settings, and "2" then Enter counts the highlighted label as inbox, FYI: the card goes
#   and Settings ▸ Accounts reads the label's stack back from the store;
#   on a second run, with the card over the window from the start, Ctrl+Q still quits.
# Usage: run_under_xvfb dbus-run-session -- check_label_keys.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The label rows' spoken names in the order shown.
label_rows() { names_tree | awk -F'\t' '$2 == "panel" && $3 ~ / threads?, / { print $3 }'; }
row_of() { label_rows | awk -v name="$1" 'index($0, name ", ") == 1 { print; exit }'; }
# "below" once the first row of label $1 stands after the first of label $2.
order_of() {
  label_rows | awk -v first="$1" -v second="$2" '
    index($0, first ", ") == 1 && !a { a = NR }
    index($0, second ", ") == 1 && !b { b = NR }
    END { print (a && b && a > b) ? "below" : "above" }'
}
has_node() { names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 } END { print found ? "yes" : "no" }'; }
# "yes" while some node of any role has this name.
has_name() { names_tree | awk -F'\t' -v name="$1" '$3 == name { found = 1 } END { print found ? "yes" : "no" }'; }
# The name of the card's first label row (its first line is heard as the name and the count).
first_card_row() { names_tree | awk -F'\t' '$2 == "panel" && $3 ~ /^.+, [0-9,]+ threads?$/ && $3 !~ /, (Must see|FYI|Low priority|Not in inbox)$/ { print $3; exit }'; }

# Settings ▸ Accounts over the account, until its labels are listed.
start_on_accounts() {
  start_velmo --fake-account="one filtered" --settings=accounts --window-size=1280x800
  timeout 10 xdotool windowfocus --sync "$window"
  news=$(wait_output 160 extents_of label "[News]")
  expect "the account's labels are listed" yes "$([[ -n "$news" ]] && echo yes || echo no)"
}
back_to_mail() {
  local at
  at=$(wait_output 40 extents_of "push button" "Back to mail")
  [[ -n "$at" ]] && click_at "$at"
  expect "Back closes the settings" no "$(wait_for no has_node panel Settings)"
}

start_on_accounts
click_at "$news"
xdotool key shift+Down
expect "Shift+Down moves [News] below Travel" below "$(wait_for below order_of "[News]" Travel)"
xdotool key space
menu_item=$(wait_output 40 extents_of "menu item" "FYI")
picker=$(extents_of "push button" "Stack of [News]: Not in inbox")
under() {
  local px py pw ph mx my mw mh
  IFS=, read -r px py pw ph <<<"$picker"
  IFS=, read -r mx my mw mh <<<"$menu_item"
  [[ -n "$picker" && -n "$menu_item" && $my -ge $((py + ph)) && $mx -ge $px && $mx -lt $((px + pw)) ]] &&
    echo yes || echo no
}
expect "Space opens the stack menu under the picker" yes "$(under)"
xdotool key Escape
expect "Escape closes the menu" no "$(wait_for no has_node "menu item" "FYI")"
xdotool key 2
expect "2 makes [News] count as inbox, FYI" "[News], 29 threads, FYI" "$(wait_for "[News], 29 threads, FYI" row_of "[News]")"

# The rename tray's buttons take Space and Return themselves, never the tray's own Enter: with a
# new name typed, Tab goes from the field to Cancel, whose Return and Space each close the tray and
# leave the label's name as it was (the fake account's store is in memory, so it is read back from
# the list, which shows the store's labels), and Return on Rename stores the new name.
focused() { "$reader" focused "$pid" 10 | cut -f1,2 | head -1; }
has_row() { [[ -n "$(row_of "$1")" ]] && echo yes || echo no; }
on_field=$(printf 'text\tNew name')
on_cancel=$(printf 'push button\tCancel')
on_rename=$(printf 'push button\tRename')
rename_typed() {
  xdotool key r
  expect "R opens the rename tray with the keyboard in its field" "$on_field" "$(wait_for "$on_field" focused)"
  xdotool key ctrl+a
  xdotool type --delay 40 'Headlines'
  xdotool key Tab
  expect "Tab goes from the field to Cancel" "$on_cancel" "$(wait_for "$on_cancel" focused)"
}
for key in Return space; do
  rename_typed
  xdotool key "$key"
  expect "$key on Cancel closes the rename tray" no "$(wait_for no has_node text "New name")"
  expect "$key on Cancel keeps the label's name" yes "$(has_row "[News]")"
  expect "$key on Cancel stores no new name" no "$(has_row Headlines)"
done
rename_typed
xdotool key Tab
expect "Tab goes on from Cancel to Rename" "$on_rename" "$(wait_for "$on_rename" focused)"
xdotool key Return
expect "Return on Rename closes the tray" no "$(wait_for no has_node text "New name")"
expect "Return on Rename stores the new name" yes "$(wait_for yes has_row Headlines)"
expect "in place of the old one" no "$(has_row "[News]")"
# The merge tray's Cancel, the same: M, then Return picks the label to merge into, and two Tabs
# from the tray reach Cancel past the delete switch; its Return and Space each close the tray with
# every label's threads where they were.
before=$(label_rows)
for key in Return space; do
  xdotool key m
  expect "M opens the merge tray" "dialog" "$(wait_for dialog eval 'focused | cut -f1')"
  xdotool key Return
  expect "Return picks the label to merge into" yes "$(wait_for yes has_node "check box" "Delete Headlines in Gmail afterwards")"
  xdotool key Tab Tab
  expect "Tab reaches the merge's Cancel" "$on_cancel" "$(wait_for "$on_cancel" focused)"
  xdotool key "$key"
  expect "$key on the merge's Cancel closes the tray" no "$(wait_for no has_node "check box" "Delete Headlines in Gmail afterwards")"
  expect "$key on the merge's Cancel leaves every label's threads" "$before" "$(label_rows)"
done

expect "no card while the settings cover the window" no "$(has_node dialog "Your Gmail labels")"
back_to_mail
expect "closing the settings brings the card" yes "$(wait_for yes has_node dialog "Your Gmail labels")"
expect "the columns behind the card are not heard" no "$(wait_for no has_name "Spaces and stacks")"
xdotool key ctrl+k
xdotool key ctrl+comma
sleep 1
expect "Ctrl+K opens no palette over the card" no "$(has_node dialog "Command palette")"
expect "Ctrl+, opens no settings over the card" no "$(has_node panel Settings)"
first=$(wait_output 40 first_card_row)
expect "the card lists the labels" yes "$([[ -n "$first" ]] && echo yes || echo no)"
name=${first%%, *}
# The highlighted row shows its keys; "2" goes to it once it has them, and Enter once FYI is on.
# Each row's chips are heard with the row's label ("Receipts: Counts as inbox, FYI").
keyed_fyi() { names_tree | awk -F'\t' '$3 ~ /: Counts as inbox, FYI$/ && $4 == "Key 2" { print $2; exit }'; }
fyi_role=$(wait_output 80 keyed_fyi)
expect "the card highlights a row with its keys" yes "$([[ -n "$fyi_role" ]] && echo yes || echo no)"
# A review that began while the labels were still arriving highlights the row that came first
# then; Up, which stops at the top, brings the highlight to the first row shown.
first_keyed() { names_tree | awk -F'\t' '$3 ~ /: Counts as inbox, FYI$/ { print ($4 == "Key 2") ? "yes" : "no"; exit }'; }
for _ in 1 2 3 4 5 6 7 8; do xdotool key Up; done
expect "Up brings the highlight to the first row" yes "$(wait_for yes first_keyed)"
xdotool key 2
expect "2 turns FYI on for the highlighted row" held "$(wait_state "$fyi_role" "$name: Counts as inbox, FYI" pressed)"
xdotool key Return
expect "Enter ends the review and the card goes" no "$(wait_for no has_node dialog "Your Gmail labels")"
expect "the columns are heard again" yes "$(wait_for yes has_name "Spaces and stacks")"
xdotool key ctrl+comma
expect "the settings open again" yes "$(wait_for yes has_node panel Settings)"
stored() { row_of "$name" | awk -F', ' '{ print $NF }'; }
expect "the store holds $name as inbox, FYI" FYI "$(wait_for FYI stored)"
stop_velmo

# With the card over the window from the start, menu shortcuts still work.
start_velmo --fake-account="one filtered" --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "the card shows over the mail" yes "$(wait_for yes has_node dialog "Your Gmail labels")"
xdotool key ctrl+q
expect "Ctrl+Q quits over the card" no "$(wait_for no running)"
stop_velmo
finish
