#!/usr/bin/env bash
# Starts the application on the practice mailbox, scrolls the list to its end and a page back,
# and runs the palette's first command for "b" (Ctrl+K, "b", Return): the list that changes moves a
# hover hint's source while it lays out, which once left the window's hint layer
# queued for a new allocation that GTK then lost, so it warned of a snapshot without a current
# allocation. No toolkit warning may come of it.
# Usage: run_under_xvfb dbus-run-session -- check_palette_at_list_end.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

warnings() { grep -cE "Gtk-(WARNING|CRITICAL)|Trying to snapshot" "$home/stderr"; }

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
# The practice mailbox fills the list on its own time.
expect "the list shows its rows" yes "$([[ $(wait_count "list item" ', ' 1) -ge 1 ]] && echo yes || echo no)"
palette() { names_tree | awk -F'\t' '$2 == "dialog" && $3 == "Command palette" { found = 1 } END { print found ? "open" : "closed" }'; }
xdotool key End
xdotool key Page_Up
xdotool key ctrl+k
expect "Ctrl+K opens the palette" open "$(wait_for open palette)"
xdotool key b
xdotool key Return
# The palette closes once its command has run, and the window has drawn the list since.
expect "Return runs the command and closes the palette" closed "$(wait_for closed palette)"
expect "no toolkit warning" 0 "$(warnings)"
quit_action
wait_end
expect "the quit ends with status 0" 0 "$ended"
finish
