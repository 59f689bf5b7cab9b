#!/usr/bin/env bash
# The structure card on a forced step, with its own store: over the accessibility bus the Work row
# is named by its name and summary and checked while ticked; a real press on it, a 23-point move
# down and a release swap Work and Clients in the state the store's file keeps; "Move down" from a
# row's context menu (a secondary click, then the menu's item by its keys) moves it one place on,
# and the Menu key opens the menu of the row the card focuses.
# Usage: run_under_xvfb dbus-run-session -- check_onboarding_structure.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

work="Work. Mail from people and senders around work"
clients="Clients. Mail from people and senders around clients"
store=$XDG_CONFIG_HOME/velmo/defaults.check.json
# What the store's file keeps of the edited plan: "order", its spaces' ids in order on one line
# (empty before any edit), or "ticked ID", "yes" while it ticks that space (no ticks stored means
# every space of the plan is ticked).
stored_plan() {
  python3 - "$store" "$@" <<'PY' 2>/dev/null
import json, sys
state = json.load(open(sys.argv[1]))["onboarding.state"]
if isinstance(state, str):
    state = json.loads(state)
plan = state.get("editedPlan", {})
if sys.argv[2] == "order":
    print(" ".join(space["id"] for space in plan.get("spaces", [])))
else:
    ticks = plan.get("ticks")
    print("yes" if ticks is None or sys.argv[3] in ticks else "no")
PY
}
# The window's content may stand inside a border; the extents are the content's.
border() {
  local content
  content=$(tree | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
  echo $(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
}
# Presses at the centre of the extents, moves down by the points given in steps of at most 5, and
# releases there.
drag_down() {  # extents, points
  local x y width height edge moved=0 step
  IFS=, read -r x y width height <<<"$1"
  edge=$(border)
  xdotool mousemove --window "$window" $((x + width / 2 + edge)) $((y + height / 2 + edge)) mousedown 1
  while [[ $moved -lt $2 ]]; do
    step=$(( $2 - moved < 5 ? $2 - moved : 5 ))
    sleep 0.05
    xdotool mousemove_relative -- 0 "$step"
    moved=$((moved + step))
  done
  sleep 0.2
  xdotool mouseup 1
}

first_run_option=--onboarding-store=check
start_velmo --window-size=1280x800 --intro-sound=off --onboarding-step=structure --onboarding-answers="purposes=1,2"
expect "the Work row is named by its name and summary" held "$(wait_state "push button" "$work" checked)"
expect "the Clients row follows" held "$(wait_state "push button" "$clients" checked)"
# The deal-in is over once the row stands still at its place: two readings alike.
still_extents() {
  local before after
  before=$(extents_of "push button" "$work")
  sleep 0.25
  after=$(extents_of "push button" "$work")
  [[ -n "$after" && "$before" == "$after" ]] && echo "$after"
}
drag_down "$(wait_output 80 still_extents)" 23
order() { stored_plan order | awk '{ print $1, $2 }'; }
expect "a 23-point drag swaps Work and Clients in the stored state" "purpose-clients purpose-work" "$(wait_for "purpose-clients purpose-work" order)"
# The context menu's Move down moves Clients back below Work.
menu_shown() { names_tree | awk -F'\t' '$2 == "menu item" && $3 == "Move down" { found = 1 } END { print found ? "shown" : "none" }'; }
extents=$(extents_of "push button" "$clients")
IFS=, read -r cx cy cw ch <<<"$extents"
edge=$(border)
xdotool mousemove --window "$window" $((cx + cw / 2 + edge)) $((cy + ch / 2 + edge)) click 3
expect "a secondary click opens the row's menu" shown "$(wait_for shown menu_shown)"
# The menu's own extents are not the screen's, so its item is reached by the keys: the menu opens
# on Rename, and each Down is waited for.
expect "the menu opens on Rename" held "$(wait_state "menu item" Rename focused)"
xdotool key Down
expect "Down reaches Move up" held "$(wait_state "menu item" "Move up" focused)"
xdotool key Down
expect "and Move down" held "$(wait_state "menu item" "Move down" focused)"
xdotool key Return
expect "Move down from the menu moves the row" "purpose-work purpose-clients" "$(wait_for "purpose-work purpose-clients" order)"
expect "the drag and the menu left Work ticked: the press never clicked its row" yes "$(stored_plan ticked purpose-work)"
# The moved row keeps the focus, and the Menu key opens its menu again.
xdotool key --window "$window" Menu
expect "the Menu key opens the focused row's menu" shown "$(wait_for shown menu_shown)"
xdotool key Escape
expect "Escape closes it" none "$(wait_for none menu_shown)"
xdotool key --window "$window" shift+F10
expect "and Shift+F10 opens it" shown "$(wait_for shown menu_shown)"
stop_velmo

finish
