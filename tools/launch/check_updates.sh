#!/usr/bin/env bash
# Starts the application with a faked ready update under the X server of run_under_xvfb and its
# session bus, and checks what a screen reader meets: the main menu offers "Restart to update" in
# place of "Check for updates…", and the sidebar's foot shows the ready update's notice.
# Usage: run_under_xvfb dbus-run-session -- check_updates.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

start_velmo --window-size=1280x800 --update=ready

# The foot's notice follows the updater at once; the practice mailbox may still be filling.
foot() { names_tree | awk -F'\t' '$3 ~ /^Update ready/ { print $3; exit }'; }
expect "the foot shows the ready update" "Update ready, restart to install" "$(wait_output 80 foot)"

# The menu button of the title area, clicked at its centre, opens the main menu.
menu_button() { tree | awk -F'\t' '$2 == "push button" && $4 == "Main menu" { print $5; exit }'; }
extents=$(wait_output 80 menu_button)
items=""
if [[ -n "$extents" ]]; then
  IFS=, read -r x y width height <<<"$extents"
  xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2)) click 1
  items=$(wait_output 40 "$reader" menu "$pid" 20)
fi
expect "the menu offers the restart" yes "$(cut -f1 <<<"$items" | grep -qx 'Restart to update' && echo yes || echo no)"
expect "the menu has no check" no "$(cut -f1 <<<"$items" | grep -q '^Check for updates' && echo yes || echo no)"
[[ -n "$items" ]] || tree

finish
