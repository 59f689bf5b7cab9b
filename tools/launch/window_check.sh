# Sourced by the window checks (check_*.sh PATH/TO/VELMO): a fresh home for each run, the tally of
# expectations, the application started under GTK's AT-SPI bridge, and polling with a deadline.
velmo=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The reader of the accessibility bus (tools/atspi/accessible_reader.c), built beside the
# application in app/ of the build folder (a checked program of tools/ finds it there too).
reader="$(cd "$(dirname "$velmo")" && pwd)/accessible_reader"
[[ -x "$reader" ]] || reader="$(cd "$(dirname "$velmo")" && pwd)/../app/accessible_reader"
[[ -x "$reader" ]] || { echo "FAIL: no $reader: build the accessible_reader target"; exit 1; }
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export ASAN_OPTIONS=detect_leaks=0
failures=0
passes=0
pid=""
window=""
# xdotool types a character the keymap lacks by remapping a spare key for that one press; an
# application that reads the keymap again only once the key arrives may then meet the mapping
# already undone and type nothing ("Caf" for "Café", seen on a loaded machine). The letters beyond
# ASCII the checks type get spare keys of their own before the application starts.
if command -v xmodmap >/dev/null && [[ -n "${DISPLAY:-}" ]]; then
  spare=($(xmodmap -pke 2>/dev/null | awk 'NF <= 3 && $2 >= 100 { print $2 }'))
  typed=(eacute adiaeresis odiaeresis udiaeresis idiaeresis ntilde ssharp endash)
  for i in "${!typed[@]}"; do
    [[ -n "${spare[i]:-}" ]] && xmodmap -e "keycode ${spare[i]} = ${typed[i]}" 2>/dev/null
  done
  unset spare typed
fi
# "yes" while the application runs: an ended child stays a zombie, which kill -0 still finds.
running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
  [[ -n "$state" && "$state" != Z ]] && echo yes || echo no
}
# Ends the application with SIGTERM; one still running 30 s later is a failure (a hang at exit),
# and is killed so the check goes on.
stop_velmo() {
  [[ -n "$pid" ]] || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 120); do
    [[ "$(running)" == no ]] && break
    sleep 0.25
  done
  if [[ "$(running)" == yes ]]; then
    echo "FAIL: the application did not end within 30 s of SIGTERM"
    failures=$((failures + 1))
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  pid=""
}
trap 'stop_velmo; rm -rf "$home"' EXIT

expect() {  # what, wanted, got
  if [[ "$2" == "$3" ]]; then passes=$((passes + 1)); else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}
tree() { "$reader" tree "$pid" 20; }
# The tree without extents (the fifth field reads "none"): for readings that race a timer.
names_tree() { "$reader" tree --no-extents "$pid" 20; }
# Runs the command until it prints the wanted text, for up to 20 s of the clock (a reading of the
# tree can take seconds on a busy machine), and prints what it printed last.
wait_for() {  # wanted, command...
  local wanted=$1 got deadline=$((SECONDS + 20))
  shift
  while :; do
    got=$("$@")
    [[ "$got" == "$wanted" || $SECONDS -ge $deadline ]] && break
    sleep 0.25
  done
  echo "$got"
}
# Runs the command until it prints something, up to `tries` times 0.25 s apart, and prints what it
# printed last.
wait_output() {  # tries, command...
  local tries=$1 got=""
  shift
  for _ in $(seq 1 "$tries"); do
    got=$("$@")
    [[ -n "$got" ]] && break
    sleep 0.25
  done
  echo "$got"
}
# Starts the application with these options, its standard error kept in $home/stderr, and waits up
# to 30 s for its window ($window), looked for every $window_poll seconds (0.25 unless set); without
# one the check ends there.
start_velmo() {
  # The first run would cover the window a fresh profile opens; these checks check the window,
  # unless one sets `first_run_option` to check the first run.
  GTK_A11Y=atspi "$velmo" "${first_run_option:---onboarding=never}" "$@" 2>>"$home/stderr" &
  pid=$!
  window=""
  local deadline=$((SECONDS + 30))
  while [[ $SECONDS -lt $deadline ]]; do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
    [[ -n "$window" ]] && return 0
    sleep "${window_poll:-0.25}"
  done
  echo "FAIL: no window"
  cat "$home/stderr"
  exit 1
}
# The Quit action, as the main menu's Quit runs it.
quit_action() {
  gdbus call --session --dest app.velmo.Velmo --object-path /app/velmo/Velmo \
    --method org.gtk.Actions.Activate quit '[]' '{}' >/dev/null 2>&1
}
# Waits up to 20 s for the application to end and sets $ended to its status, or to "running".
wait_end() {
  ended=running
  for _ in $(seq 1 80); do
    if [[ "$(running)" == no ]]; then
      wait "$pid"
      ended=$?
      pid=""
      return
    fi
    sleep 0.25
  done
}
# The count of sanitizer reports and GLib criticals on the application's standard error.
reports() {
  grep -cE 'ERROR: (Address|Leak|Thread|UndefinedBehavior)Sanitizer|runtime error:|CRITICAL \*\*' "$home/stderr"
}
# The tally, with the end of the application's standard error after a failure, and the status.
finish() {
  # GTK's text field warns so when it loses the keyboard without being told: a surface removed or
  # hidden while its field held the focus, which every check's run must not show.
  expect "no field lost the keyboard untold" 0 "$(cat "$home/stderr" 2>/dev/null | grep -c 'did not receive a focus-out')"
  echo "$passes passed, $failures failed"
  [[ $failures -eq 0 ]] || tail -20 "$home/stderr"
  [[ $failures -eq 0 ]]
}

# Lines of a reading of the tree on standard input whose role is $1 and whose name matches the
# extended expression $2.
nodes_in() { awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 ~ name'; }
nodes() { tree | nodes_in "$1" "$2"; }
# Waits until `nodes $1 $2` counts $3 lines or more; prints the count. Its last reading stays in
# $home/reading (`last_reading`), for what the check reads of the same moment.
wait_count() {
  local got=0
  for _ in $(seq 1 80); do
    tree >"$home/reading"
    got=$(nodes_in "$1" "$2" <"$home/reading" | grep -c .)
    [[ $got -ge $3 ]] && break
    sleep 0.25
  done
  echo "$got"
}
last_reading() { cat "$home/reading"; }
# As wait_for, for up to `tries` times 0.25 s (or `wait_interval` seconds when set): a first sync,
# over HTTP or of a fake account, on a busy machine takes its time.
wait_long() {  # wanted, tries, command...
  local wanted=$1 tries=$2 got=""
  shift 2
  for _ in $(seq 1 "$tries"); do
    got=$("$@")
    [[ "$got" == "$wanted" ]] && break
    sleep "${wait_interval:-0.25}"
  done
  echo "$got"
}
# A value of the application's defaults file by a path of keys, as compact JSON; "none" without it.
stored() {
  /usr/bin/python3 - "$XDG_CONFIG_HOME/velmo/defaults.json" "$@" <<'PY'
import json, sys
try:
    value = json.load(open(sys.argv[1]))
    for key in sys.argv[2:]:
        value = value[key]
    print(json.dumps(value, separators=(",", ":")))
except (OSError, ValueError, KeyError, TypeError):
    print("none")
PY
}
# The extents of the first drawn node with that role and name; empty without one.
extents_of() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name && $5 != "none" { print $5; exit }'; }
# The states of the first node with that role and name, as one line of words.
states_of() { "$reader" states "$pid" "$1" "$2" 10 2>/dev/null; }
# Polls up to 20 s until the node's states hold the word; prints "held" or "no".
wait_state() {  # role, name, state
  local deadline=$((SECONDS + 20))
  while :; do
    [[ " $(states_of "$1" "$2") " == *" $3 "* ]] && { echo held; return; }
    [[ $SECONDS -ge $deadline ]] && { echo no; return; }
    sleep 0.25
  done
}
# A click at the centre of the extents "x,y,width,height" of a node, in the window's content
# (which may stand inside a border). The border is read once per window: it stays as it is.
click_border_of=""
click_border=0
click_at() {
  local x y width height content
  IFS=, read -r x y width height <<<"$1"
  if [[ "$click_border_of" != "$window" ]]; then
    content=$(tree | awk -F'\t' '$2 == "frame" && $3 == "Velmo" { print $5; exit }' | cut -d, -f3)
    click_border=$(( ($(xwininfo -id "$window" | awk '/Width:/{print $2}') - content) / 2 ))
    click_border_of=$window
  fi
  xdotool mousemove --window "$window" $((x + width / 2 + click_border)) $((y + height / 2 + click_border)) click 1
}
# The menu button of the title area, clicked at its centre, opens the main menu; prints its items.
main_menu_button() { tree | awk -F'\t' '$2 == "push button" && $4 == "Main menu" { print $5; exit }'; }
open_main_menu() {
  local extents x y width height
  extents=$(wait_output 80 main_menu_button)
  [[ -n "$extents" ]] || return
  IFS=, read -r x y width height <<<"$extents"
  xdotool mousemove --window "$window" $((x + width / 2)) $((y + height / 2)) click 1
  wait_output 40 "$reader" menu "$pid" 20 | cut -f1
}
close_menu() { xdotool key Escape; }
# "shown" once a node has that role and name, "none" without one.
role_named() { names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# Presses the keys until the node shows, at most five times: the first press may come before the
# window takes keys.
press_until() {  # role, name, keys...
  local role=$1 name=$2 shown=none
  shift 2
  for _ in 1 2 3 4 5; do
    xdotool key "$@"
    shown=$(wait_long shown 20 role_named "$role" "$name")
    [[ "$shown" == shown ]] && break
  done
  echo "$shown"
}
# Escape until the node has gone: the first may only close a tray of suggestions.
escape_until_gone() {  # role, name
  for _ in 1 2 3; do
    xdotool key Escape
    [[ "$(wait_long none 8 role_named "$1" "$2")" == none ]] && break
  done
  role_named "$1" "$2"
}
# Clicks the first drawn node with that role and name once it shows.
press() {  # role, name
  local at
  at=$(wait_output 80 extents_of "$1" "$2")
  [[ -n "$at" ]] || { expect "a $1 \"$2\" to press" shown none; return 1; }
  click_at "$at"
}
