#!/usr/bin/env bash
# The whole first run on a fresh profile without a Google client, as a person meets it by the keys
# and one click, at 1280 x 800 under the X server of run_under_xvfb and its session bus: the film
# plays and Escape skips it; Enter leaves the welcome card; the account card says the build cannot
# sign in and Enter goes on with practice mail; digits answer the six questions (purposes 1 and 2,
# the habit "Search everything", whose plan shows rows on one line) and Enter passes the three
# choices; the structure card offers Work and Clients and Enter ("Use 2 spaces") stages the practice
# inbox with both spaces in the sidebar. The tour then runs by each step's own key, from where the
# step before left the window: J, Enter, A, Ctrl+Z, Ctrl+1, S and a time, R, typing, a click on the
# coach's Next and Ctrl+K, whose palette stays open until Escape; the done moment's Enter shows the
# inbox.
# The store then keeps the first run complete with every step of the tour done, and the settings
# keep the plan's density. A second start shows the inbox at once, without the film.
# Every text the window says at each step (accessible_reader texts) is read on the way and names no
# other platform's things (tools/launch/platform_words.py): the walk that reads them is this one.
# Usage: run_under_xvfb dbus-run-session -- check_onboarding_firstrun.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/first_run_steps.sh"
# Without a client the account card cannot sign in: the point of this run.
unset VELMO_OAUTH_CLIENT_ID
# A caller that walks it for readings of its own (check_accessible_names.sh) goes without these.
[[ -z "${first_run_audit:-}" ]] && { first_run_texts=$home/texts; mkdir -p "$first_run_texts"; }

store=$XDG_CONFIG_HOME/velmo/defaults.json
# "shown" once any node has this name.
named() { names_tree | awk -F'\t' -v name="$1" '$3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# The coach's heading: the title of the tour's step it shows; none without the coach.
coach_title() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "heading" { print $3; found = 1; exit }
    !inside && $2 == "panel" && $3 == "Tour" { inside = 1; depth = $1 }
    END { if (!found) print "none" }'
}
# The extents of the coach's button of that name; empty without one.
coach_button() {
  tree | awk -F'\t' -v name="$1" '
    inside && $1 <= depth { exit }
    inside && $2 == "push button" && $3 == name && $5 != "none" { print $5; exit }
    !inside && $2 == "panel" && $3 == "Tour" { inside = 1; depth = $1 }'
}
# "open" while the reading pane shows a thread, "none" while it says none is open.
thread_open() { named "No thread open" | sed 's/shown/none/; t; s/none/open/'; }
has_spaces() { local listed; listed=$(sidebar_spaces); grep -qx Work <<<"$listed" && grep -qx Clients <<<"$listed" && echo both || echo no; }
# What the store keeps, by a Python expression over the first run's state `s` and the device
# settings `d` (none where the store has none yet).
stored() {
  python3 - "$store" "$1" <<'PY' 2>/dev/null
import json, sys
root = json.load(open(sys.argv[1]))
def value(key):
    found = root.get(key)
    return json.loads(found) if isinstance(found, str) else found
s = value("onboarding.state") or {}
d = next((value(k) for k in root if k.startswith("settings.device")), None) or {}
print(eval(sys.argv[2]))
PY
}
# Waits for the coach to show the step with that title; a failure names the step it shows.
on_step() {
  expect "the tour shows \"$1\"" "$1" "$(wait_for "$1" coach_title)"
  read_texts "tour: $1"
}

start_first_run
expect "the film has gone" none "$(wait_for none shown_as "push button" "Skip intro")"
press_key Return
expect "Enter leaves the welcome card" shown "$(wait_for shown shown_as heading "Add your first account")"
expect "the account card says it cannot sign in" shown \
  "$(wait_for shown named "This build has no Google client ID, so it cannot sign in.")"
read_texts "account card"
press_key Return
expect "Enter goes on with practice mail" shown "$(wait_for shown shown_as heading "What do you use mail for?")"
read_texts "What do you use mail for?"
# The six questions, each answered by its digits and passed by Enter.
press_key 1
expect "1 chooses Work" held "$(wait_state "check box" Work checked)"
press_key 2
expect "2 chooses Clients beside it" held "$(wait_state "check box" Clients checked)"
expect "Work stays chosen" held "$(wait_state "check box" Work checked)"
answer "How many addresses do you read?"
answer "What do you do with your inbox today?" 1
answer "What fills it most?" 2
answer "Which mail app are you coming from?" 4
answer "Keyboard or pointer?" 6
answer "Pictures from senders" 1
answer "Notifications"
answer "Writing help"
answer "Your spaces"
expect "the structure card offers Work" shown "$(wait_for shown named "Work. Mail from people and senders around work")"
expect "and Clients" shown "$(wait_for shown named "Clients. Mail from people and senders around clients")"
expect "its primary button uses both" shown "$(wait_for shown shown_as "push button" "Use 2 spaces")"
summary_says() { names_tree | awk -F'\t' -v text="$1" 'index($3, text) { found = 1 } END { print found ? "shown" : "none" }'; }
expect "the plan shows rows on one line" shown "$(wait_for shown summary_says " Rows on one line. ")"
read_texts "structure card"
press_key Return
on_step "Move through your mail"
expect "the practice inbox has both spaces in the sidebar" both "$(wait_for both has_spaces)"
expect "the practice note shows over the window" shown \
  "$(wait_for shown named "A practice inbox of invented mail. The first three threads explain how Velmo works.")"

press_key j
on_step "Read a thread"
press_key Return
on_step "Archive a thread"
press_key a
on_step "Bring it back"
press_key ctrl+z
on_step "Jump to a space"
press_key ctrl+1
on_step "Snooze a thread"
# Showing a space closed the open thread: the tour has one selected for S.
press_key s
field_focused() { [[ " $(states_of text "Snooze until") " == *" focused "* ]] && echo yes || echo no; }
expect "S opens the snooze tray on its field" yes "$(wait_for yes field_focused)"
xdotool type --delay 40 'tomorrow 9am'
press_key Return
on_step "Reply"
# The snoozed thread has gone: the tour has the next one open for R.
expect "a thread is open for R" open "$(wait_for open thread_open)"
press_key r
on_step "Write in the reply field"
xdotool type --delay 40 'Thanks, that helps.'
on_step "Writing help"
next_button=$(wait_output 80 coach_button "Next tip")
expect "the coach offers Next" yes "$([[ -n "$next_button" ]] && echo yes || echo no)"
[[ -n "$next_button" ]] && click_at "$next_button"
on_step "The command palette"
press_key ctrl+k
expect "Ctrl+K opens the palette" shown "$(wait_for shown named "Command palette")"
sleep 3
expect "which stays open while the user is in it" shown "$(named "Command palette")"
press_key Escape
expect "Escape from the palette ends the tour on the done moment" none "$(wait_for none coach_title)"
read_texts done
press_key Return
expect "the done moment's Enter shows the inbox" list "$(wait_for list threads_role)"
read_texts inbox
expect "the store keeps the first run complete" True "$(wait_for True stored 's.get("isComplete")')"
# Nothing but the coach's Next passes the writing-help step: the other nine were done.
expect "every other step of the tour is done" 9 "$(stored 'len(set(s["tour"]["completed"]) - {"writingHelp"})')"
expect "and the tour has no step left" False "$(stored '"current" in s["tour"]')"
expect "the answers are kept" "['work', 'clients']" "$(stored 's["answers"]["purposes"]')"
expect "the density follows the plan" compact "$(stored 'd.get("rowDensity")')"
stop_velmo

start_velmo --window-size=1280x800 --intro-sound=off
expect "a second start shows the inbox at once" list "$(wait_for list threads_role)"
expect "with no film" none "$(shown_as "push button" "Skip intro")"
expect "and no card" none "$(shown_as heading "Welcome to Velmo")"
expect "its sidebar keeps both spaces" both "$(wait_for both has_spaces)"
stop_velmo

if [[ -n "${first_run_texts:-}" ]]; then
  step_read() { compgen -G "$first_run_texts/[0-9][0-9] $1.txt" >/dev/null && echo read || echo none; }
  for step in film welcome "account card" "What do you use mail for?" "Your spaces" "structure card" done inbox; do
    expect "the first run's \"$step\" is read" read "$(step_read "$step")"
  done
  expect "each of the tour's ten cards is read" 10 "$(compgen -G "$first_run_texts/[0-9][0-9] tour: *.txt" | grep -c .)"
  expect "the first run names no other platform's things" "" \
    "$(python3 "$here/platform_words.py" texts "$first_run_texts"/*.txt)"
fi
finish
