#!/usr/bin/env bash
# Drops real files on a drop well from another program, as a person would with the mouse: the
# well's window (drop_well_window, a 10,000-byte limit) and a drag source of the files under test
# (drag_source) stand side by side under the X server of run_under_xvfb; xdotool presses on the
# source, moves the pointer over the well in small steps and lets go. The well prints what it shows
# and what it hands over; every wait polls with a deadline.
#   one file: "Drop to attach", no hint, its one path handed over
#   three files over the limit together: "Drop 3 files to attach" with "Too large to send: ", taken
#   a folder: its line, refused with a shake, hidden by itself at least 1.6 s later
#   a FIFO: "Only files can be attached.", refused
#   a file that cannot be read (a dangling link): taken as a file of 0 bytes
# Usage: run_under_xvfb dbus-run-session -- check_drop_well.sh path/to/drop_well_window path/to/drag_source
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
drag_source=$2
log=$home/drops.log
files=$home/files
mkdir -p "$files/Photos"
head -c 100 /dev/zero >"$files/notes.txt"
for name in a b c; do head -c 4000 /dev/zero >"$files/$name.bin"; done
mkfifo "$files/pipe"
ln -s "$files/gone" "$files/gone.pdf"
source_pid=""
stop_source() { [[ -n "$source_pid" ]] && { kill "$source_pid" 2>/dev/null; wait "$source_pid" 2>/dev/null; }; source_pid=""; }
trap 'stop_source; stop_velmo; rm -rf "$home"' EXIT

# The first visible window of the process with that title, waited for up to 30 s.
window_of() {  # pid, title
  local found=""
  for _ in $(seq 1 120); do
    found=$(xdotool search --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1)
    [[ -n "$found" ]] && break
    sleep 0.25
  done
  echo "$found"
}
# What the log gained since the mark was set.
since_mark() { tail -n +"$(($(cat "$log.lines") + 1))" "$log"; }
mark() { wc -l <"$log" >"$log.lines"; }
# Polls up to 20 s for a line of the log since the mark that holds the text; prints it, or "none".
log_line() {  # text
  local deadline=$((SECONDS + 20)) found
  while :; do
    found=$(since_mark | grep -F -- "$1" | tail -1)
    [[ -n "$found" || $SECONDS -ge $deadline ]] && break
    sleep 0.1
  done
  echo "${found:-none}"
}
# Drags the files from a fresh source window onto the middle of the well's window and lets go.
drop_files() {  # files...
  "$drag_source" "$@" 2>>"$home/stderr" &
  source_pid=$!
  local source
  source=$(window_of "$source_pid" 'Drag source')
  [[ -n "$source" ]] || { echo "FAIL: no drag source"; failures=$((failures + 1)); stop_source; return; }
  xdotool windowmove "$source" 0 0
  sleep 0.3
  xdotool mousemove 100 60 mousedown 1
  local x
  for x in $(seq 110 20 610); do xdotool mousemove "$x" 150; sleep 0.05; done
  # The well shows while the files hover; they are let go once it shows the files' own words.
  log_line "well shown" >/dev/null
  sleep 0.5
  local before
  before=$(wc -l <"$log")
  xdotool mouseup 1
  # The files are read from the source: it stays until the well has answered the drop (each drop
  # is answered by a line, handed or refused), up to 5 s.
  for _ in $(seq 1 50); do
    [[ $(wc -l <"$log") -gt $before ]] && break
    sleep 0.1
  done
  stop_source
}

GTK_A11Y=none "$velmo" 10000 >"$log" 2>>"$home/stderr" &
pid=$!
window=$(window_of "$pid" 'Drop well check')
[[ -n "$window" ]] || { echo "FAIL: no well window"; cat "$home/stderr"; exit 1; }
xdotool windowmove "$window" 300 0

mark
drop_files "$files/notes.txt"
expect "one file is handed over" "handed $files/notes.txt (100 bytes)" "$(log_line "handed $files/notes.txt")"
expect "one file reads" "well shown, shakes 0: Drop to attach | -" "$(since_mark | grep -F 'well shown' | tail -1)"
expect "the accepted drop hides the well" "well hidden, shakes 0: Drop to attach | -" \
  "$(since_mark | grep -F 'well hidden' | tail -1)"

mark
drop_files "$files/a.bin" "$files/b.bin" "$files/c.bin"
log_line "handed $files/c.bin" >/dev/null
shown=$(since_mark | grep -F 'well shown' | tail -1)
expect "three files read" "Drop 3 files to attach" "$(sed 's/.*: \(.*\) | .*/\1/' <<<"$shown")"
expect "with the hint" "Too large to send: " "$(sed 's/.* | \(.\{19\}\).*/\1/' <<<"$shown")"
expect "all three are handed over" 3 "$(since_mark | grep -c '^handed ')"

mark
drop_files "$files/Photos"
refused=$(log_line "shakes 1:")
expect "a folder is refused with a shake" \
  "well shown, shakes 1: Folders can’t be attached. Drop the files in it. | -" "$refused"
expect "the refusal is read out" "announced Folders can’t be attached. Drop the files in it." \
  "$(since_mark | grep -F 'announced Folders' | tail -1)"
hid=$(log_line "hid ")
waited=$(sed -nE 's/^hid ([0-9]+) ms.*/\1/p' <<<"$hid")
expect "the refused well hides by itself" yes "$([[ -n "$waited" ]] && echo yes || echo no)"
# A sleep never ends early, so this bound cannot fail on a busy machine.
expect "no sooner than 1.6 s" yes "$([[ "${waited:-0}" -ge 1600 ]] && echo yes || echo no)"
expect "nothing of the folder is handed over" 0 "$(since_mark | grep -c '^handed ')"

mark
drop_files "$files/pipe"
expect "a FIFO is refused" "well shown, shakes 2: Only files can be attached. | -" "$(log_line "shakes 2:")"
expect "nothing of the FIFO is handed over" 0 "$(since_mark | grep -c '^handed ')"
log_line "hid " >/dev/null

mark
drop_files "$files/gone.pdf"
expect "a file that cannot be read is taken as 0 bytes" "handed $files/gone.pdf (0 bytes)" \
  "$(log_line "handed $files/gone.pdf")"

finish
