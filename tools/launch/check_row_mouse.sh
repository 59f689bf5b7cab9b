#!/usr/bin/env bash
# Starts the application at 1280 x 800 with a fresh home (no account: the practice mailbox) under
# the X server of run_under_xvfb and its session bus, and handles the thread list with the pointer
# as a person would: a click on a thread row selects it and the reading pane shows that thread
# (its subject as the heading of the "Thread" group) on a later pass, Ctrl+click adds a second row
# (the selection bar then acts on 2 threads), and a double click on a row fills the window with its
# thread, so the list is no longer showing. Then, in a run whose fake accounts' mailbox holds fresh
# login-code mails and whose copies go to the X clipboard (VELMO_DESKTOP_CLIPBOARD=1, the window
# checks' seam), a click on the code chip of the newest code mail leaves the code as found on the X
# clipboard, offered with the password-manager hint, and the copy is read out as "Copied". Every
# wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_row_mouse.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
clipboard_tool="$here/x_clipboard.py"

# Thread rows of the list as "name|x,y,width,height": the drawn rows inside the list "Threads"
# (read as list items named by their sentence) below its first section header.
thread_rows() {
  tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "list item" && $3 ~ /, / { split($5, box, ","); if (box[2] > top + 90) print $3 "|" $5 }
    !inside && $2 == "list" && $3 == "Threads" { inside = 1; depth = $1; split($5, box, ","); top = box[2] }'
}
# The heading inside the panel "Thread", "none" without one.
pane_heading() {
  names_tree | awk -F'\t' '
    inside && $1 <= depth { exit }
    inside && $2 == "heading" { print $3; found = 1; exit }
    !inside && $2 == "panel" && $3 == "Thread" { inside = 1; depth = $1 }
    END { if (!found) print "none" }'
}
# "yes" when the pane's heading is the row's subject, which the row's sentence names.
pane_shows() {
  local heading
  heading=$(pane_heading)
  [[ "$heading" != none && "$1" == *"$heading"* ]] && echo yes || echo no
}
# The name of the selection bar's group: "Actions for 2 threads", "none" without the bar.
bar_name() { names_tree | awk -F'\t' '$2 == "panel" && $3 ~ /^Actions for / { print $3; found = 1; exit } END { if (!found) print "none" }'; }
list_showing() {
  [[ " $("$reader" states "$pid" list Threads 10) " == *" showing "* ]] && echo yes || echo no
}
# Moves the pointer to the middle of a row ("name|x,y,width,height") and rests it there.
point_at() {
  local box=${1#*|} x y w h
  IFS=, read -r x y w h <<<"$box"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2))
  sleep 0.3
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"

# The practice mailbox fills the list on its own time.
rows=""
for _ in $(seq 1 80); do
  rows=$(thread_rows)
  [[ $(printf '%s\n' "$rows" | grep -c .) -ge 3 ]] && break
  sleep 0.25
done
first=$(sed -n 1p <<<"$rows")
third=$(sed -n 3p <<<"$rows")
expect "the list shows thread rows" yes "$([[ -n "$first" && -n "$third" ]] && echo yes || echo no)"

point_at "$first"
xdotool click 1
expect "a click selects the row" "Actions for the selected thread" "$(wait_for "Actions for the selected thread" bar_name)"
expect "the pane shows the clicked thread" yes "$(wait_for yes pane_shows "${first%%|*}")"

point_at "$third"
xdotool keydown ctrl click 1 keyup ctrl
expect "Ctrl+click adds a second row" "Actions for 2 threads" "$(wait_for "Actions for 2 threads" bar_name)"

point_at "$third"
xdotool click --repeat 2 --delay 80 1
expect "a double click fills the window with the thread" no "$(wait_for no list_showing)"
expect "the expanded thread is the double-clicked one" yes "$(wait_for yes pane_shows "${third%%|*}")"

# The code mail's row, "x,y,width,height": its sentence names the sender, the subject and the
# login code; the older mail of the same service has a stale code and no mark.
code_row() {
  tree | awk -F'\t' '!found && $2 == "list item" && $3 ~ /^Lumen, Your Lumen sign-in code, .*Login code/ { print $5; found = 1 }'
}
# What the announcer last read out: the name of its off-screen status label, or "Copied" when any
# status bar reads so (the list's "Loading older mail" footer is a status bar too, and can come
# first in the tree while the backfill runs).
announced() {
  names_tree | awk -F'\t' '$2 == "status bar" { if ($3 == "Copied") copied = 1; if (first == "") first = $3 }
    END { print copied ? "Copied" : first }'
}
x_clipboard() { /usr/bin/python3 "$clipboard_tool" 5 "$@"; }

stop_velmo
export VELMO_DESKTOP_CLIPBOARD=1
start_velmo "--fake-account=two codes" --window-size=1280x800 --rows=twoLine
timeout 10 xdotool windowfocus --sync "$window"
# The fake sign-in ends in the background and moves the list to the accounts' stored mailbox.
for _ in $(seq 1 160); do
  grep -q "The session shows the accounts' stored mailbox" "$home/stderr" && break
  sleep 0.25
done
row=""
for _ in $(seq 1 80); do
  row=$(code_row 2>/dev/null)
  [[ -n "$row" ]] && break
  sleep 0.25
done
expect "the list shows the code mail with its code" yes "$([[ -n "$row" ]] && echo yes || echo no)"
before=$(x_clipboard)
# The announcer reads the sync's progress out too, and under the sanitizers a later "Loading older
# mail" replaced the copy's read-out before a reading saw it (one run in four): the click waits up
# to 20 s for no status to read as the sync at work. The fake accounts' backfill mostly still reads
# so at the deadline, by when its read-outs have stopped, so the wait reads the window every 2 s
# rather than four times a second: each reading costs the sanitized application a third of a
# CPU second, which the backfill it waits on would rather have.
sync_state() {
  names_tree | awk -F'\t' '$2 == "status bar" && $3 ~ /^(Loading older mail|Getting your mail)/ { busy = 1 }
    END { print busy ? "busy" : "settled" }'
}
deadline=$((SECONDS + 20))
while [[ "$(sync_state)" == busy && $SECONDS -lt $deadline ]]; do sleep 2; done

# The row learns where its chip is when it is drawn hovered; on a busy machine that can come after
# the click, which then only selects the row. So the click is tried up to three times, each
# waiting up to 6 s to be read out. Each try finds the row again: the first header's sync status
# line comes and goes with the sync, and moves the rows under it by its height.
heard=""
for _ in 1 2 3; do
  found=$(code_row 2>/dev/null) || true
  [[ -n "$found" ]] && row=$found
  # The chip shows while the row is hovered: it ends at the subject line's end, 24 px in from the
  # row's right edge, centred on the second line (9.5 px below the row's middle).
  IFS=, read -r x y w h <<<"${row:-0,0,0,0}"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2))
  sleep 0.3
  xdotool mousemove --window "$window" $((x + w - 24 - 12)) $((y + h / 2 + 9))
  sleep 0.3
  xdotool click 1
  deadline=$((SECONDS + 6))
  while :; do
    heard=$(announced)
    [[ "$heard" == Copied || $SECONDS -ge $deadline ]] && break
    sleep 0.25
  done
  [[ "$heard" == Copied ]] && break
done
expect "the click on the chip is read out" Copied "$heard"
expect "the code, as the mail gives it, is on the X clipboard" 482913 "$(wait_for 482913 x_clipboard)"
expect "the X clipboard held something else before" yes "$([[ "$before" != 482913 ]] && echo yes || echo no)"
expect "the copy is offered with the password-manager hint" yes \
  "$(x_clipboard --targets | grep -qx x-kde-passwordManagerHint && echo yes || echo no)"
expect "the hint says the copy is a secret" secret "$(x_clipboard --bytes x-kde-passwordManagerHint)"

finish
