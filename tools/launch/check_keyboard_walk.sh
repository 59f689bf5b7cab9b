#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and walks the window by the keyboard alone,
# as a screen reader's user does: from the selected row of the list, Tab goes round every control
# of the window (the column edges, the title bar's Main menu, the account switch, Today, To-dos,
# each space with its icon button, the places, the sidebar's foot, the search and filter chips,
# the list as one stop) and back to the row, and Shift+Tab goes back the same way; with a thread
# open, round the reading pane's toolbar, its message controls and quick replies too. F6 and
# Shift+F6 go between the regions: the list's row, the reading pane's first control, the title
# bar, the sidebar's chosen place. At every stop exactly one node holds the keyboard as the
# accessibility bus tells it, a ring is drawn along that node's edge in the window's picture, and
# none is left along the stop before. Space presses a representative of each kind: a filter chip
# (pressed), a place (its list shows), the Main menu (its menu opens), a toolbar button (the
# thread is marked unread), and the arrows move a column edge. Then, on an HTML mail shown as a web
# page, Tab goes through the page's links and on to the reading pane's control after it, Shift+Tab
# back out before it, and F6 from inside the page goes on to the title bar.
# Usage: run_under_xvfb dbus-run-session -- check_keyboard_walk.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/walk_steps.sh"

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"


# The practice mailbox fills the list on its own time: J until a row holds the keyboard.
row=""
for _ in $(seq 1 40); do
  xdotool key j
  row=$(holder_after "")
  [[ "$row" == "list item"* ]] && break
  sleep 0.25
done
expect "J puts the keyboard on a row" yes "$([[ "$row" == "list item"* ]] && echo yes || echo no)"

# The filter chips come with the list's first page and show while the list stands at its top; J
# presses queued on a busy machine may have moved the list down, so K brings it back up until they
# show, and the walk starts from there.
chips=none
for _ in $(seq 1 40); do
  chips=$(wait_long shown 8 role_named "check box" Unread)
  [[ "$chips" == shown ]] && break
  xdotool key k
done
expect "the filter chips show" shown "$chips"
# K selects a section's heading too: K presses queued while the chips were still coming may have
# gone on past the first thread onto its heading, so J comes back down to a thread.
for _ in $(seq 1 10); do
  at=$(holder)
  [[ "$at" == "list item"* ]] && break
  xdotool key j
  holder_after "$at" 5 >/dev/null
done
expect "the walk starts on a thread row" yes "$([[ "$(holder)" == "list item"* ]] && echo yes || echo "no: $(holder)")"
sleep 1
walk_round 80 "the window"
cp "$home/round" "$home/walk"
for stop in $'separator\tSidebar width' $'separator\tList width' $'push button\tMain menu' \
  $'push button\tShowing all accounts' $'push button\tToday' $'push button\tTo-dos' $'push button\tAll, ' \
  $'push button\tIcon of Work' $'push button\tWork, ' $'push button\tInbox, ' $'push button\tLater, ' \
  $'push button\tSettings' $'push button\tCollapse sidebar' $'push button\tSearch' $'check box\tUnread' \
  $'check box\tFrom'; do
  expect "Tab reaches ${stop/$'\t'/ }" yes "$(visited "$stop")"
done
expect "the list is one stop" 1 "$(grep -c '^list item' "$home/walk")"

# A thread open (the list's first, a plain-text mail): F6 goes round the regions, and Tab round
# the reading pane's controls as well.
expect "F6 comes to the list's row" reached "$(until_holder F6 'list item' 5)"
xdotool key Return
pane_shown() { names_tree | awk -F'\t' '$2 == "push button" && $3 == "Reply all" { found = 1 } END { print found ? "shown" : "none" }'; }
expect "Return opens the thread" shown "$(wait_for shown pane_shown)"
row=$(holder)
regions=()
at=$row
for _ in 1 2 3 4; do
  xdotool key F6
  at=$(holder_after "$at")
  extents=${at##*$'\t'}
  expect "the ring at ${at%$'\t'*} after F6" drawn "$(ring_follows "$extents" "")"
  regions+=("${at%$'\t'*}")
done
expect "F6 from the list reaches the reading pane's first control" $'push button\tArchive' "${regions[0]}"
expect "then the title bar" $'push button\tMain menu' "${regions[1]}"
expect "then the sidebar's chosen place" yes "$([[ "${regions[2]}" == $'push button\tInbox, '* ]] && echo yes || echo no)"
expect "then the list's row again" "${row%$'\t'*}" "${regions[3]}"
xdotool key shift+F6
expect "Shift+F6 goes back to the sidebar" "${regions[2]}" "$(holder_after "$row" | cut -f1,2)"
xdotool key F6

walk Tab 120
for stop in $'push button\tArchive' $'push button\tMark unread' $'push button\tReply all' \
  $'push button\tNext thread' $'heading\t' $'push button\tReply to this message' $'push button\tReply Yes' \
  $'push button\tReply to '; do
  expect "Tab reaches ${stop/$'\t'/ } in the thread" yes "$(visited "$stop")"
done
# A toolbar button: Space marks the thread unread.
expect "Tab reaches Mark unread" reached "$(until_holder Tab $'push button\tMark unread' 40)"
xdotool key space
unread_button() { names_tree | awk -F'\t' '$2 == "push button" && $3 == "Mark read" { found = 1 } END { print found ? "Mark read" : "none" }'; }
expect "Space on Mark unread marks the thread unread" "Mark read" "$(wait_for "Mark read" unread_button)"

# Space presses what holds the keyboard: a filter chip turns checked.
expect "Tab reaches the Unread chip" reached "$(until_holder Tab $'check box\tUnread' 80)"
xdotool key space
expect "Space presses the chip" held "$(wait_state "check box" Unread checked)"
xdotool key space
expect "and Space again lets it go" no "$(sleep 1; [[ " $(states_of "check box" Unread) " == *" checked "* ]] && echo held || echo no)"
# A place: its list shows.
expect "Tab reaches FYI" reached "$(until_holder Tab $'push button\tFYI' 40)"
xdotool key space
heading() { names_tree | awk -F'\t' '$2 == "heading" && $3 ~ /^FYI/ { found = 1 } END { print found ? "FYI" : "none" }'; }
expect "Space on a place shows its list" FYI "$(wait_for FYI heading)"
# The Main menu: its menu opens, and Escape gives the keyboard back to it.
expect "Tab reaches Main menu" reached "$(until_holder Tab $'push button\tMain menu' 40)"
xdotool key space
menu_shown() { [[ -n "$("$reader" menu "$pid" 10)" ]] && echo open || echo none; }
expect "Space opens the main menu" open "$(wait_for open menu_shown)"
xdotool key Escape
expect "Escape closes it" none "$(wait_for none menu_shown)"
# A column edge: the arrows move it.
expect "Tab reaches the list's edge" reached "$(until_holder Tab $'separator\tList width' 40)"
edge=$(holder)
xdotool key Right Right Right
expect "the arrows move the edge" moved "$([[ "$(holder_after "$edge")" != "$edge" ]] && echo moved || echo still)"

# An HTML mail (the newsletter, with links, shown as a web page): Tab goes into its page, through
# its links and on to the reading pane's next control after it, Shift+Tab back through them and
# out before it, and F6 from a link inside goes on to the title bar.
stop_velmo
start_velmo --window-size=1280x800 --thread=newsletter
timeout 10 xdotool windowfocus --sync "$window"
page_shown() { tree | awk -F'\t' '$2 == "document text" && $5 != "none" { found = 1 } END { print found ? "shown" : "none" }'; }
expect "the newsletter's page shows" shown "$(wait_for shown page_shown)"
expect "F6 comes to the reading pane" reached "$(until_holder F6 $'push button\tArchive' 5)"
page=$'document text\t'
expect "Tab reaches the page" reached "$(until_holder Tab "$page" 40)"
# The page's own account of its links never joins the window's tree: the view is named as the one
# that holds the keyboard, with its kind.
xdotool key Tab
expect "the page's first link is named by its text and kind" $'document text\tRead the story, link' "$(holder_after "$(holder)" | cut -f1,2)"
# Presses the key while the page holds the keyboard (its links are the page's own stops, which its
# own process tells the bus about), at most 30 times; prints the stop it leaves for, and the count.
out_of_page() {  # key
  local at got presses=0
  while [[ $presses -lt 30 ]]; do
    at=$(holder)
    xdotool key "$1"
    presses=$((presses + 1))
    got=$(holder_after "$at" 3)
    [[ -n "$got" && "$got" != "$page"* ]] && { printf '%s\t%s\n' "${got%$'\t'*}" "$presses"; return; }
  done
  echo "still inside after $presses"
}
left=$(out_of_page Tab)
expect "Tab goes through the page's links and on past it" yes "$([[ "$left" == $'push button\tReply to '*$'\t'* && ${left##*$'\t'} -gt 1 ]] && echo yes || echo "no: $left")"
after=$(holder)
expect "the ring at the control after the page" drawn "$(ring_follows "${after##*$'\t'}" "")"
left=$(out_of_page shift+Tab)
expect "Shift+Tab goes back through the page and out before it" yes "$([[ "$left" == $'push button\tTo: me\t'* && ${left##*$'\t'} -gt 2 ]] && echo yes || echo "no: $left")"
# Onto the page, then its first link (the page's own stop, which the bus does not tell apart).
expect "Tab comes back to the page" reached "$(until_holder Tab "$page" 1)"
xdotool key Tab F6
expect "F6 from a link of the page goes on to the title bar" $'push button\tMain menu' "$(holder_after "$page" | cut -f1,2)"

finish
