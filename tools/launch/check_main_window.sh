#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and checks the main window's columns as a
# person and a screen reader meet them: the edges at the layout's widths, a drag of the sidebar
# edge to x = 150 that stops at 184 points and is stored when the button is released, F9
# collapsing the sidebar and bringing it back, and Ctrl+1 going to the first space and Ctrl+0 back
# to all.
# Usage: run_under_xvfb dbus-run-session -- check_main_window.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The description (or with 5, the extents) of the first node with that role and name in a reading
# of the tree on standard input, or "none".
described_in() {  # role, name[, field]
  awk -F'\t' -v role="$1" -v name="$2" -v field="${3:-4}" \
    '$2 == role && $3 == name { print $field; found = 1; exit } END { if (!found) print "none" }'
}
described() { tree | described_in "$@"; }
# Points of the layout's list beside a full 232-point sidebar in a window of the given width.
list_width() { awk -v w="$1" 'BEGIN { rest = w - 232; l = rest / 2; if (l < 420) l = 420; if (l > 680) l = 680; printf "%d", l }'; }
wait_described() { wait_for "$3" described "$1" "$2"; }  # role, name, wanted: polls up to 20 s
stored_sidebar_width() {
  /usr/bin/python3 - "$XDG_CONFIG_HOME/velmo/defaults.json" <<'PY'
import json, sys
try:
    device = json.load(open(sys.argv[1])).get("settings.device", {})
    print(device.get("columns", {}).get("sidebar", "none"))
except (OSError, ValueError):
    print("none")
PY
}

start_velmo --window-size=1280x800

# The window's content may stand inside a resize border of the toolkit's own: the X window is
# 1280 points wide, the columns as wide as the window's accessible frame.
expect "sidebar edge" "232 points" "$(wait_described separator "Sidebar width" "232 points")"
# The thread list is one list named "Threads", its section headers heard as headings.
threads_role=none
for _ in $(seq 1 80); do
  threads_role=$(names_tree | awk -F'\t' '$3 == "Threads" { print $2; exit }')
  [[ "$threads_role" == list ]] && break
  sleep 0.25
done
expect "thread list" list "${threads_role:-none}"
# The list can be in the tree before the practice mailbox has filled it.
# The reading that heard them serves the expectations of the settled columns too.
headings=0
for _ in $(seq 1 40); do
  reading=$(tree)
  headings=$(awk -F'\t' '$2 == "heading" && $3 ~ /Must see|FYI|Low priority/' <<<"$reading" | grep -c .)
  (( headings > 0 )) && break
  sleep 0.25
done
if (( headings > 0 )); then passes=$((passes + 1)); else echo "FAIL: no section header heard"; failures=$((failures + 1)); fi
content=$(described_in frame Velmo 5 <<<"$reading" | cut -d, -f3)
border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
expect "list edge" "$(list_width "$content") points" "$(described_in separator "List width" <<<"$reading")"
expect "sidebar edge strip" "228,8" "$(described_in separator "Sidebar width" 5 <<<"$reading" | cut -d, -f1,3)"
expect "nothing stored before a drag" none "$(stored_sidebar_width)"

# The edge's 8-point strip is centred on x = 232; the drag is measured in the window's content.
xdotool mousemove --window "$window" $((232 + border)) 400 mousedown 1 \
  mousemove --window "$window" $((200 + border)) 400 mousemove --window "$window" $((150 + border)) 400
expect "sidebar edge while dragging" "184 points" "$(wait_described separator "Sidebar width" "184 points")"
expect "not stored while dragging" none "$(stored_sidebar_width)"
xdotool mouseup 1
for _ in $(seq 1 40); do [[ "$(stored_sidebar_width)" != none ]] && break; sleep 0.25; done
[[ "$(stored_sidebar_width)" == none ]] && { ls -R "$XDG_CONFIG_HOME" "$home/.config" 2>/dev/null; cat "$home/stderr"; }
expect "stored on release" 184 "$(stored_sidebar_width | sed 's/\.0$//')"
reading=$(tree)
expect "list edge beside it" "$(list_width $((content - 184 + 232))) points" "$(described_in separator "List width" <<<"$reading")"
expect "no back button over a two-column window" none "$(described_in "push button" "Back to the list" <<<"$reading")"
# Every column is there for a screen reader; the tray canvas and the hidden "Back" are not.
depth=$(described_in separator "Sidebar width" 1 <<<"$reading")
expect "columns heard" 3 "$(awk -F'\t' -v d="$depth" '$1 == d && $2 == "panel"' <<<"$reading" | grep -c .)"

# F9, the accelerator of the window's sidebar action, collapses the sidebar and brings it back.
timeout 10 xdotool windowfocus --sync "$window"
xdotool key F9
expect "F9 collapses the sidebar" Collapsed "$(wait_described separator "Sidebar width" Collapsed)"
xdotool key F9
expect "F9 brings it back" "184 points" "$(wait_described separator "Sidebar width" "184 points")"

# Ctrl with a number, the accelerators of the window's space action: the practice mailbox's first
# space is Work.
selected_space() {
  "$reader" places "$pid" "Spaces and stacks" 20 | awk -F'\t' \
    '$1 == "push button" && $3 == "selected" { split($2, name, ", "); if (name[1] == "All" || name[1] == "Work") { print name[1]; exit } }'
}
expect "all selected at first" All "$(wait_for All selected_space)"
xdotool key ctrl+1
expect "Ctrl+1 goes to the first space" Work "$(wait_for Work selected_space)"
xdotool key ctrl+0
expect "Ctrl+0 goes back to all" All "$(wait_for All selected_space)"

finish
