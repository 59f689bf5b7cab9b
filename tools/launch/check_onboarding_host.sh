#!/usr/bin/env bash
# Starts the application on a fresh home (the first run shows) at 1280 x 800 under the X server of
# run_under_xvfb and its session bus, and checks the first run's cover as a person and a screen
# reader meet it: the film, held at 5 s, covers the window and hides its content from the
# accessibility bus; a click in the title strip leaves the film, one in the middle skips it; and in
# the tour and with the first run over the content is readable and takes clicks.
# Usage: run_under_xvfb dbus-run-session -- check_onboarding_host.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The role of the node named "Threads" in a reading of the tree, or none; polled up to 20 s until
# it reads the wanted one.
threads_role() { names_tree | awk -F'\t' '$3 == "Threads" { role = $2; exit } END { print (role ? role : "none") }'; }
# The first thread row's name and extents ("name|x,y,width,height") under the list, none without one.
first_row() {
  tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "list item" && $3 ~ /, / { print $3 "|" $5; found = 1; exit }
    !inside && $2 == "list" && $3 == "Threads" { inside = 1; depth = $1 }
    END { if (!found) print "none" }'
}
# The name of the selection bar's group: "Actions for the selected thread", none without the bar.
bar_name() { names_tree | awk -F'\t' '$2 == "panel" && $3 ~ /^Actions for / { print $3; found = 1; exit } END { if (!found) print "none" }'; }
skip_buttons() { names_tree | awk -F'\t' '$2 == "push button" && $3 == "Skip intro"' | grep -c .; }

first_run_option=--onboarding=auto
start_velmo --window-size=1280x800 --intro-time=5 --intro-sound=off
expect "the film shows its Skip" 1 "$(wait_for 1 skip_buttons)"
expect "the film hides the list" none "$(threads_role)"
# The title strip (its top 52 points) is never the first run's: the film stays.
xdotool mousemove --window "$window" 640 30 click 1
sleep 1
expect "a click in the title strip leaves the film" 1 "$(skip_buttons)"
xdotool mousemove --window "$window" 640 400 click 1
expect "a click in the middle skips the film" 0 "$(wait_for 0 skip_buttons)"
expect "the card still hides the list" none "$(threads_role)"
stop_velmo

# The tour leaves the window usable: the list is heard, and a click on a row selects it.
first_run_option=--onboarding=always
start_velmo --window-size=1280x800 --onboarding-step=tour
expect "the tour shows the list" list "$(wait_for list threads_role)"
row=none
for _ in $(seq 1 80); do
  row=$(first_row)
  [[ "$row" != none ]] && break
  sleep 0.25
done
expect "the tour's list shows rows" yes "$([[ "$row" != none ]] && echo yes || echo no)"
if [[ "$row" != none ]]; then
  IFS=, read -r x y w h <<<"${row#*|}"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
  expect "a click in the tour selects the row" "Actions for the selected thread" \
    "$(wait_for "Actions for the selected thread" bar_name)"
fi
stop_velmo

first_run_option=--onboarding=never
start_velmo --window-size=1280x800
expect "without the first run the list shows" list "$(wait_for list threads_role)"
stop_velmo
finish
