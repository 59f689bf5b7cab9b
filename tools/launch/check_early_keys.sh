#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, once per key, and sends the key as soon as the
# window is mapped, before the window has shown its first rows, as a person who types at once
# meets it; each key's surface must come with the keyboard in it:
#   Ctrl+K: the modal dialog "Command palette" with its field "Space, account or command" focused;
#   /: the search field focused;
#   C: the new mail's card (its heading "New mail") with the keyboard in To.
# The window is looked for every 20 ms, so the key comes within a frame or two of the map. Every
# wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_early_keys.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# Starts the application and waits for its mapped window, looked for every 20 ms.
start_at_once() { window_poll=0.02 start_velmo --window-size=1280x800; }
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
headings() { names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' '; }
# Whether the list had drawn its first row when the key went: the cold start's line on standard error.
rows_before_key() { grep -q 'cold start to first thread row' "$home/stderr" && echo after || echo before; }

early_key() {  # keys; tells on standard error whether they went before or after the first row
  start_at_once
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key "$@"
  echo "$* sent $(rows_before_key) the first row" >&2
}

early_key ctrl+k
expect "Ctrl+K at once opens the palette" "Command palette" "$(wait_for "Command palette" dialog)"
expect "the palette's field has the keyboard" held "$(wait_state text "Space, account or command" focused)"
stop_velmo

early_key slash
expect "/ at once puts the keyboard in the search field" held "$(wait_state text "Search all mail" focused)"
stop_velmo

early_key c
expect "C at once floats the new mail's card" 1 "$(wait_for 1 headings)"
expect "the keyboard is in To" held "$(wait_state text To focused)"
stop_velmo

finish
