#!/usr/bin/env bash
# What a screen reader's user hears of the window: Orca 43 (tools/launch/orca_steps.sh) runs
# against the real application on the check's own session and accessibility bus, and each step
# waits until Orca has spoken what the step should say. Nothing here walks the accessibility tree
# before the last step: Orca never does, and a walk changes what the toolkit tells it.
# Usage: run_under_xvfb dbus-run-session -- check_speech.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/orca_steps.sh"
trap 'stop_velmo; stop_orca; rm -rf "$home"' EXIT

start_orca
# The window's first focus may come before the application has joined the bus's list of
# applications, when Orca cannot tell whose it is: the steps start from a key of their own.
start_velmo --scenario=small --window-size=1000x640
timeout 10 xdotool windowfocus --sync "$window"
wait_orca_knows velmo

# J moves to the first thread: a row named by its sentence, spoken as the keyboard reaches it.
orca_mark
xdotool key j
row_spoken() { spoken_since_mark | grep -v '^j $' | grep -q ', ' && echo spoken || echo silent; }
expect "J speaks the row it reaches" spoken "$(wait_for spoken row_spoken)"

stop_velmo
[[ $failures -eq 0 ]] || { echo "Orca spoke:"; spoken_texts; }
finish
