#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox, with
# its several accounts) under the X server of run_under_xvfb and its session bus, and switches
# account by keyboard as a person with a screen reader would: G opens the accounts tray, which
# assistive technologies meet as the modal dialog "Switch account" with the focused field
# "Account" and the list "Accounts"; typing narrows the list, Down and Enter switch to the second
# row's account, which the sidebar's account switch then names. Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_chooser_trays.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

states() { "$reader" states "$pid" "$1" "$2" 20; }
# Whether a node of that role and name is in the tree: "yes" or "no".
has_node() {  # role, name
  names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1; exit } END { print found ? "yes" : "no" }'
}
wait_node() { wait_for "$3" has_node "$1" "$2"; }  # role, name, wanted: polls up to 20 s
# The names of the push buttons inside the list "Accounts", one a line.
account_rows() {
  names_tree | awk -F'\t' '
    $2 == "list" && $3 == "Accounts" { depth = $1; inside = 1; next }
    inside && $1 <= depth { inside = 0 }
    inside && $2 == "push button" { print $3 }'
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"

# The practice accounts arrive on their own time: the switch shows once the sidebar lists them.
expect "all accounts shown at first" yes "$(wait_node "push button" "Showing all accounts" yes)"

opened=no
for _ in $(seq 1 20); do
  xdotool key g
  [[ "$(wait_node dialog "Switch account" yes)" == yes ]] && { opened=yes; break; }
done
expect "G opens the accounts tray" yes "$opened"
expect "the tray is modal" yes "$(states dialog "Switch account" | grep -qw modal && echo yes || echo no)"
# The tray takes the keyboard once it is laid out, after it shows.
field_focused() { states text "Account" | grep -qw focused && echo yes || echo no; }
expect "the field has the keyboard" yes "$(wait_for yes field_focused)"
expect "the accounts list" yes "$(wait_node list "Accounts" yes)"
all_rows=0
for _ in $(seq 1 40); do
  all_rows=$(account_rows | wc -l)
  [[ $all_rows -ge 10 ]] && break
  sleep 0.25
done
expect "every account and all accounts listed" yes "$([[ $all_rows -ge 10 ]] && echo yes || echo no)"

# The list narrows key by key: its rows are taken once two readings agree, so the second row is
# the one the whole word leaves.
xdotool type --delay 60 "linden"
narrowed=0
rows=""
for _ in $(seq 1 80); do
  previous=$rows
  rows=$(account_rows)
  narrowed=$(printf %s "$rows" | grep -c "")
  [[ $narrowed -ge 2 && $narrowed -lt $all_rows && "$rows" == "$previous" ]] && break
  sleep 0.25
done
expect "typing narrows the list" yes "$([[ $narrowed -ge 2 && $narrowed -lt $all_rows ]] && echo yes || echo no)"
second=$(sed -n 2p <<<"$rows" | sed 's/, .*//')
expect "the second row names an account" yes "$([[ -n "$second" ]] && echo yes || echo no)"

xdotool key Down
xdotool key Return
expect "the tray closes" no "$(wait_node dialog "Switch account" no)"
expect "the list shows the second row's account" yes "$(wait_node "push button" "Showing $second" yes)"

[[ $failures -eq 0 ]] || tree | head -80
finish
