#!/usr/bin/env bash
# The composer's rewrite tray on the small practice mailbox with the writing-help stub, by keyboard
# and pointer as a person would, read over the accessibility bus: "c", a recipient, a subject and
# a line of body; Ctrl+J opens the tray at the disclosure ("Rewrite" and "Not now"); Return shows
# the stub's three alternatives read "Alternative N of 3: …", the first selected; Down selects the
# second, the pointer moved onto the third selects it, Return takes it: the body holds it, the tray
# is gone and "Replaced with the rewrite" is spoken. A second run with the offline stub shows the
# failure and "Try again"; a third with the slow stub keeps "Writing… 92 characters so far" until
# Escape closes the tray.
# Usage: run_under_xvfb dbus-run-session -- check_rewrite_tray.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/composer_steps.sh"

count_of() { names_tree | nodes_in "$1" "$2" | wc -l | tr -d ' '; }
extents_of() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 ~ name { print $5; exit }'; }

start_velmo --window-size=1280x800 --scenario=small --writing-help-stub=alternatives
write_and_open
expect "Ctrl+J opens the tray at the disclosure" 1 "$(wait_for 1 disclosure_rows)"
expect "Not now is offered beside it" 1 "$(count_of "push button" '^Not now$')"
xdotool key Return
second=$(wait_output 80 alternative 2)
expect "Return shows three alternatives" yes "$([[ -n "$second" && -n "$(alternative 3)" ]] && echo yes || echo no)"
first=$(alternative 1)
expect "the first is selected" held "$(wait_state "push button" "$first" selected)"
xdotool key Down
expect "Down selects the second" held "$(wait_state "push button" "$second" selected)"
third=$(alternative 3)
IFS=, read -r tx ty tw th <<<"$(extents_of "push button" "^Alternative 3 of 3: ")"
xdotool mousemove --window "$window" $((tx + tw / 2)) $((ty + th / 2))
sleep 0.2
xdotool mousemove_relative 2 1
expect "the pointer on the third selects it" held "$(wait_state "push button" "$third" selected)"
xdotool key Return
expect "Return takes it and says so" "Replaced with the rewrite" "$(wait_for "Replaced with the rewrite" announced "Replaced with the rewrite")"
expect "the tray is gone" 0 "$(wait_for 0 count_of "push button" '^Alternative ')"
# The keyboard is back in the body: all of it copied is the third wording.
expect "the body holds the third" "${third#Alternative 3 of 3: }" "$(copied_body)"
stop_velmo

start_velmo --window-size=1280x800 --scenario=small --writing-help-stub=offline
write_and_open
expect "the disclosure again" 1 "$(wait_for 1 disclosure_rows)"
xdotool key Return
expect "offline shows its failure" 1 "$(wait_for 1 count_of label '^You’re offline. Rewrite needs a connection.$')"
expect "and Try again" 1 "$(wait_for 1 count_of "push button" '^Try again$')"
stop_velmo

start_velmo --window-size=1280x800 --scenario=small --writing-help-stub=slow
write_and_open
expect "the disclosure once more" 1 "$(wait_for 1 disclosure_rows)"
xdotool key Return
expect "the slow answer counts its characters" 1 "$(wait_for 1 count_of label '^Writing… 92 characters so far$')"
sleep 2
expect "and stays" 1 "$(count_of label '^Writing… 92 characters so far$')"
xdotool key Escape
expect "Escape closes the tray" 0 "$(wait_for 0 count_of label '^Writing…')"
stop_velmo

finish
