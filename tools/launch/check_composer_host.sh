#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home on the small practice mailbox under the X
# server of run_under_xvfb and its session bus, and writes a new mail as a person would: "c" floats
# the new mail's card (its heading "New mail") in the window's bottom right corner with the keyboard
# in its To field, typed letters land there, and Escape saves the draft and closes the card.
# Usage: run_under_xvfb dbus-run-session -- check_composer_host.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

headings() { names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' '; }
# The extents of the card's heading: "x,y,width,height" in the window's content.
heading_extents() { tree | awk -F'\t' '$2 == "heading" && $3 == "New mail" { print $5; exit }'; }

start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 8) -ge 8 ]] && echo yes || echo no)"

xdotool key c
expect "c floats the new mail's card" 1 "$(wait_for 1 headings)"
expect "the keyboard is in To" held "$(wait_state text To focused)"
IFS=, read -r hx _ _ _ <<<"$(heading_extents)"
expect "the card stands in the right half of the window" yes "$([[ -n "$hx" && $hx -gt 640 ]] && echo yes || echo no)"

xdotool type --delay 40 zq
# The first Escape may only close a tray of suggestions for the typed text.
for _ in 1 2 3; do
  xdotool key Escape
  sleep 1
  [[ "$(headings)" == 0 ]] && break
done
expect "Escape saves and closes the card" 0 "$(wait_for 0 headings)"

finish
