#!/usr/bin/env bash
# Starts the application on the newsletter showcase thread under the X server of run_under_xvfb and
# its session bus, and takes the X server's socket file away, as other X servers re-making the
# socket folder do, while the window keeps its own connection. The sandboxed web process reaches
# the server only through that file. Once with the web process running: it then ends, and the
# reading pane says it cannot show the mail and offers to try again, the list's keys still move,
# and after the file is back Try again shows the page. Once with the file gone from the start:
# the same notice, the application still up, and the page after Try again.
# Usage: run_under_xvfb dbus-run-session -- check_reading_pane_web_process.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

[[ "${DISPLAY:-}" =~ ^:([0-9]+)$ ]] || { echo "FAIL: DISPLAY $DISPLAY is no local display of run_under_xvfb"; exit 1; }
socket=/tmp/.X11-unix/X${BASH_REMATCH[1]}
# Renamed within its folder, so that the server's socket itself comes back.
aside="$socket.aside.$$"
[[ -S "$socket" ]] || { echo "FAIL: no socket $socket"; exit 1; }
restore_socket() { [[ -S "$aside" ]] && mv "$aside" "$socket"; return 0; }
trap 'restore_socket; stop_velmo; rm -rf "$home"' EXIT
take_socket() { mv "$socket" "$aside"; }

notice='^Couldn.+t show this message\.$'
# The web processes of this run: below the application, inside the sandbox's processes.
descendants() { local each; for each in $(pgrep -P "$1"); do echo "$each"; descendants "$each"; done; }
web_processes() {
  local each
  for each in $(descendants "$pid"); do
    [[ "$(cat "/proc/$each/comm" 2>/dev/null)" == WebKitWebProces* ]] && echo "$each"
  done
}
# The height of the shown page's web view, 0 without one on screen.
page_height() { tree | awk -F'\t' '$2 == "document text" && $5 != "none" { split($5, e, ","); print e[4]; found = 1; exit } END { if (!found) print 0 }'; }
page_shown() { [[ "$(page_height)" -gt 0 ]] && echo shown || echo none; }
alive() { [[ "$(running)" == yes ]] && echo yes || echo no; }
# The application ended (the engine's launcher aborts it when a web process dies as it starts):
# nothing further can be read.
stays_up() {  # what
  expect "$1" yes "$(alive)"
  [[ "$(alive)" == yes ]] && return
  tail -5 "$home/stderr"
  finish
  exit 1
}
# The subject heading of the open thread.
open_subject() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "heading" { print $3; exit }
    !inside && $2 == "panel" && $3 == "Thread" { inside = 1; depth = $1 }'
}
# As wait_count for the notice, up to 20 s, ending early once the application has ended.
wait_notice() {
  local got=0
  for _ in $(seq 1 80); do
    [[ "$(alive)" == yes ]] || break
    got=$(nodes label "$notice" | grep -c .)
    [[ $got -ge 1 ]] && break
    sleep 0.25
  done
  echo "$got"
}
# After the file is back, Try again shows the page again: the notice goes, a web view shows it.
try_again_shows_the_page() {
  restore_socket
  press "push button" "Try again"
  expect "$1: the page after Try again" shown "$(wait_long shown 80 page_shown)"
  expect "$1: no notice after Try again" 0 "$(nodes label "$notice" | grep -c .)"
}

# The web process runs and the page shows; then the file goes, and the process ends.
start_velmo --window-size=1280x800 --thread=newsletter
expect "the newsletter's page" shown "$(wait_long shown 80 page_shown)"
processes=$(web_processes)
expect "a web process" yes "$([[ -n "$processes" ]] && echo yes || echo no)"
take_socket
kill -KILL $processes
expect "the pane says it cannot show the mail" 1 "$(wait_notice)"
stays_up "the application stays up when its web process ends"
expect "and offers to try again" 1 "$(nodes "push button" '^Try again$' | grep -c .)"
expect "no web process started meanwhile" "" "$(web_processes)"
# The list's keys still move between threads.
subject=$(open_subject)
timeout 10 xdotool windowfocus --sync "$window"
xdotool key j
subject_moved() { [[ "$(open_subject)" != "$subject" ]] && echo yes || echo no; }
expect "J opens the next thread" yes "$(wait_long yes 80 subject_moved)"
xdotool key k
expect "K comes back to the newsletter" "$subject" "$(wait_for "$subject" open_subject)"
expect "its page cannot show either" 1 "$(wait_notice)"
stays_up "the application is still up"
try_again_shows_the_page "after the process ended"
stop_velmo

# The file is gone before the application starts: no web process can start at all.
take_socket
start_velmo --window-size=1280x800 --thread=newsletter
expect "from the start: the pane says it cannot show the mail" 1 "$(wait_notice)"
stays_up "from the start: the application stays up"
try_again_shows_the_page "from the start"
stays_up "the application is up at the end"

finish
