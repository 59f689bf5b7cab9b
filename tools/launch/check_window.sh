#!/usr/bin/env bash
# Starts the application under the X server of run_under_xvfb (with a session bus of its own, for
# the one-instance rule) and checks what a person would see of its window: its size, its minimum,
# no system title bar, one window for the user's data while a scripted run stands beside it.
# Usage: run_under_xvfb dbus-run-session -- check_window.sh path/to/velmo
set -uo pipefail
velmo=$1
export ASAN_OPTIONS=detect_leaks=0
failures=0
passes=0
started=()
trap 'for p in "${started[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done' EXIT

# The id of the newest visible window named Velmo not in the given list.
find_window() {
  for _ in $(seq 1 120); do
    for id in $(xdotool search --onlyvisible --name '^Velmo$' 2>/dev/null); do
      [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.25
  done
  return 1
}
geometry() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
expect() {  # what, wanted, got
  if [[ "$2" == "$3" ]]; then passes=$((passes + 1)); else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}
# The first run stays off: a fresh profile would show its film over the window checked here.
launch() { "$velmo" --onboarding=never "$@" 2>/dev/null & started+=($!); }
stop_all() { for p in "${started[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; started=(); sleep 0.5; }

# A plain launch: 1280 x 800, no system title bar; a second plain launch hands over and exits.
launch
first=$(find_window) || { echo "FAIL: no window"; exit 1; }
expect "default size" 1280x800 "$(geometry "$first")"
expect "no system title bar" "0x3, 0x1, 0x0, 0x0, 0x0" "$(xprop -id "$first" _MOTIF_WM_HINTS | sed 's/.*= //')"
timeout 20 "$velmo" --onboarding=never 2>/dev/null
expect "second plain launch exits" 0 "$?"
expect "one window after it" 1 "$(xdotool search --onlyvisible --name '^Velmo$' | wc -l)"
# A run that keeps off the user's data opens its own window beside it.
launch --scenario=small
beside=$(find_window "$first")
expect "scripted run beside it" yes "$([[ -n "$beside" ]] && echo yes || echo no)"
stop_all

# The X window also holds the invisible margins of the window's own frame, so the content's size is
# read from the accessibility bus, where the window's frame has the content's extents.
reader="$(cd "$(dirname "$velmo")" && pwd)/accessible_reader"
content_size() {  # pid
  local size=""
  for _ in $(seq 1 80); do
    size=$("$reader" tree "$1" 1 2>/dev/null | awk -F'\t' '$2 == "frame" { split($5, e, ","); print e[3] "x" e[4]; exit }')
    [[ -n "$size" ]] && break
    sleep 0.25
  done
  echo "${size:-none}"
}
GTK_A11Y=atspi launch --window-size=900x600
find_window >/dev/null
expect "given size" 900x600 "$(content_size "${started[-1]}")"
stop_all

# Asked to be smaller than the minimum, the window stays at 488 x 480.
GTK_A11Y=atspi launch --window-size=200x100
find_window >/dev/null
expect "minimum size" 488x480 "$(content_size "${started[-1]}")"
stop_all

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
