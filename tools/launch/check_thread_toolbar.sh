#!/usr/bin/env bash
# Starts the application under the X server of run_under_xvfb and its session bus, and checks the
# reading pane's toolbar, copyable addresses and message map as a screen reader and a mouse meet
# them. The practice mailbox, a plain launch that copies to the desktop's clipboard, with a thread
# selected by J and opened by Return: the group "Thread actions" with its
# buttons and their spoken keys; a click on the sender's address leaves it on the X clipboard and
# reads "Copied". The long showcase thread: its map is a group of line buttons, and a click on the
# first line brings the first message, folded behind the earlier-messages line, into view.
# Usage: run_under_xvfb dbus-run-session -- check_thread_toolbar.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
clipboard_tool="$here/x_clipboard.py"

# The push buttons inside the panel "Thread actions", as "name<TAB>description" lines.
toolbar_buttons() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "push button" { print $3 "\t" $4 }
    !inside && $2 == "panel" && $3 == "Thread actions" { inside = 1; depth = $1 }'
}
has_line() { grep -qxF "$1" && echo yes || echo no; }

# A scripted launch copies to a private clipboard: this one is plain, and J and Return open a thread
# once the practice mailbox has filled its list.
start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
buttons=""
for _ in $(seq 1 20); do
  xdotool key j Return
  buttons=$(toolbar_buttons)
  [[ -n "$buttons" ]] && break
  sleep 0.5
done
expect "the group Thread actions with its buttons" yes "$([[ -n "$buttons" ]] && echo yes || echo no)"
expect "Archive says its key" yes "$(has_line $'Archive\tKey A' <<<"$buttons")"
expect "Trash says its key" yes "$(has_line $'Trash\tKey Delete' <<<"$buttons")"
# Replies wait for a window to write them in; meanwhile the buttons say so and still name their keys.
expect "Reply all says its key" yes \
  "$(grep -qE $'^Reply all(, not available yet)?\tKey Shift R$' <<<"$buttons" && echo yes || echo no)"
expect "Next thread says its key" yes "$(grep -qE $'^Next thread(, not available yet)?\tKey J$' <<<"$buttons" && echo yes || echo no)"
echo "the toolbar: $(cut -f1 <<<"$buttons" | paste -sd '|')"

# The sender's address beside the name: a copyable address names itself by the address. The card
# shows the address only where name and address fit beside the date, and the practice mail is dated
# from the clock ("Yesterday, 11:25 PM" is wide): the expanded pane has room for both at any hour.
xdotool key shift+Return
expanded() { toolbar_buttons | grep -q '^Collapse' && echo yes || echo no; }
expect "the pane expands" yes "$(wait_for yes expanded)"
# The toolbar can be in the tree before the message's card is.
sender_address() { tree | awk -F'\t' '$2 == "push button" && $4 == "Copies the address" && $3 ~ /@/ { print; exit }'; }
address=$(wait_output 40 sender_address)
expect "a copyable sender address" yes "$([[ -n "$address" ]] && echo yes || echo no)"
if [[ -n "$address" ]]; then
  email=$(cut -f3 <<<"$address")
  click_at "$(cut -f5 <<<"$address")"
  expect "the address on the X clipboard" "$email" "$(wait_for "$email" /usr/bin/python3 "$clipboard_tool")"
  # "Copied" lasts 1.2 s after the last copy, less than one reading of the tree: clicks every 0.8 s
  # hold it while the tree is read.
  xdotool click --repeat 40 --delay 800 1 &
  clicks=$!
  expect "the address reads Copied" yes \
    "$(for _ in 1 2 3 4 5 6; do names_tree | grep -qP '\tCopied\t' && { echo yes; exit; }; done; echo no)"
  kill "$clicks" 2>/dev/null; wait "$clicks" 2>/dev/null
fi
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

stop_velmo
start_velmo --window-size=1280x800 --thread=longThread
expect "the map's group" 1 "$(wait_count panel '^Messages$' 1)"
# The group is there before its line buttons, which it makes after its first layout.
first_line_button() { nodes "push button" '^Messages? 1 (of|to) ' | head -1; }
first=$(wait_output 40 first_line_button)
expect "a map button for the first message" yes "$([[ -n "$first" ]] && echo yes || echo no)"
# Only once the open cards are in the tree does the first's absence say anything.
wait_count panel '^Message [0-9]+, ' 1 >/dev/null
expect "the first message waits behind the earlier line" 0 "$(last_reading | nodes_in panel '^Message 1, ' | grep -c .)"
if [[ -n "$first" ]]; then
  click_at "$(cut -f5 <<<"$first")"
  expect "the first message shown after the map's click" 1 "$(wait_count panel '^Message 1, ' 1)"
  # The card can be in the tree before the column has scrolled to it.
  at_top() { [[ -n "$1" && $1 -ge 0 && $1 -lt 200 ]]; }
  top=""
  for _ in $(seq 1 40); do
    top=$(nodes panel '^Message 1, ' | head -1 | cut -f5 | cut -d, -f2)
    at_top "$top" && break
    sleep 0.25
  done
  expect "the first message at the top of the column" yes "$(at_top "$top" && echo yes || echo no)"
fi
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

finish
