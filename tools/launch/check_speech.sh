#!/usr/bin/env bash
# What a screen reader's user hears of the window: Orca 43 (tools/launch/orca_steps.sh) runs
# against the real application on the check's own session and accessibility bus, and each step
# waits until Orca has spoken what the step should say: the row J reaches, the undo notice after
# A and "Undone" after Ctrl+Z, a new mail's "Sending in 10 s" and "Sent" after Ctrl+Return, a mail
# shown as a web page by whose it is and each link Tab reaches in it, with its kind, a message's
# text of several paragraphs and its quoted-text button's change after Space. A listener that
# only subscribes (tools/atspi/event_listener.c) must receive each announcement
# within 2 s of its key. Nothing here walks the accessibility tree: Orca never does, and a walk
# changes what the toolkit tells it.
# Usage: run_under_xvfb dbus-run-session -- check_speech.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$(dirname "$0")/orca_steps.sh"
trap 'stop_velmo; stop_orca; rm -rf "$home"' EXIT

start_orca
# The window's first focus may come before the application has joined the bus's list of
# applications, when Orca cannot tell whose it is: the steps start from a key of their own.
start_velmo --scenario=small --window-size=1000x640
timeout 10 xdotool windowfocus --sync "$window"
wait_orca_knows velmo
listener="$(dirname "$reader")/event_listener"
[[ -x "$listener" ]] || { echo "FAIL: no $listener: build the event_listener target"; exit 1; }
"$listener" "$pid" 300 >"$home/events" 2>"$home/listener" &
listener_pid=$!
trap 'kill "$listener_pid" 2>/dev/null; stop_velmo; stop_orca; rm -rf "$home"' EXIT
expect "the listener listens" yes "$(wait_for yes sh -c "grep -q '^listening$' '$home/listener' && echo yes")"
# Each announcement reaches the listener as the change of a name or a description to its text.
announced_lines() { grep -cP "^object:property-change:accessible-(name|description)\t0\t0\t\Q$1\E\t" "$home/events"; }
# Presses the key and prints "heard" once the listener has received the text (one more line of
# it than before the key), within 2 s of the key, "late" after, "never" after 20 s.
press_heard() {  # text, keys...
  local text=$1 before start
  shift
  before=$(announced_lines "$text")
  start=$EPOCHREALTIME
  xdotool key "$@"
  for _ in $(seq 1 200); do
    if [[ $(announced_lines "$text") -gt $before ]]; then
      awk -v start="$start" -v now="$EPOCHREALTIME" 'BEGIN { print (now - start <= 2) ? "heard" : "late" }'
      return
    fi
    sleep 0.1
  done
  echo never
}

# J moves to the first thread: a row named by its sentence, spoken as the keyboard reaches it.
orca_mark
xdotool key j
row_spoken() { spoken_since_mark | grep -v '^j $' | grep -q ', ' && echo spoken || echo silent; }
expect "J speaks the row it reaches" spoken "$(wait_for spoken row_spoken)"

orca_mark
expect "the listener hears the undo notice after A" heard "$(press_heard Archived a)"
expect "Orca speaks it" spoken "$(wait_spoken Archived)"
orca_mark
expect "the listener hears the undo after Ctrl+Z" heard "$(press_heard Undone ctrl+z)"
expect "Orca speaks it" spoken "$(wait_spoken Undone)"

# A new mail by keys, each field reached once Orca has named it; Ctrl+Return sends it.
orca_mark
xdotool key c
expect "C puts the keyboard in the new mail's To field" spoken "$(wait_spoken "To text")"
xdotool type --delay 30 'ann@example.com, '
xdotool key Return
expect "Return moves on to the subject" spoken "$(wait_spoken "Subject text")"
xdotool type --delay 30 'Samples'
xdotool key Return
expect "and to the body" spoken "$(wait_spoken "Message text")"
orca_mark
expect "the listener hears the send's countdown" heard "$(press_heard "Sending in 10 s" ctrl+Return)"
expect "Orca speaks it" spoken "$(wait_spoken "Sending in 10 s")"
expect "the listener hears it sent" yes \
  "$(wait_for yes sh -c "grep -qP '^object:property-change:accessible-(name|description)\t0\t0\tSent\t' '$home/events' && echo yes")"
expect "Orca speaks it" spoken "$(wait_spoken "Sent")"

stop_velmo
expect "the run leaves no sanitizer report or critical" 0 "$(reports)"

# A mail shown as a web page (the practice newsletter): Orca hears the view on entering it as a
# document named by whose message it is. The page's own account of its links never joins the
# window's tree, so the view is named as the control that holds the keyboard and its kind; each
# of three links of the same words in a row is spoken.
met_before=$(grep -cE "object:children-changed:add for \[desktop frame \| main\] in None \([0-9]+, 0, \[application \| velmo\]\)" "$orca_debug")
start_velmo --window-size=1280x800 --thread=newsletter
timeout 10 xdotool windowfocus --sync "$window"
met_again() {
  [[ $(grep -cE "object:children-changed:add for \[desktop frame \| main\] in None \([0-9]+, 0, \[application \| velmo\]\)" "$orca_debug") -gt $met_before ]] &&
    echo met || echo unmet
}
expect "Orca meets the second window" met "$(wait_for met met_again)"
orca_mark
xdotool key F6
expect "F6 comes to the reading pane" spoken "$(wait_spoken "push button")"
# Tab until Orca speaks the page, once each press has been answered.
into_page() {
  for _ in $(seq 1 30); do
    orca_mark
    xdotool key Tab
    [[ $(wait_spoken "document text" 3) == spoken ]] && { spoken_since_mark | grep -F "document text"; return; }
  done
  echo silent
}
entered=$(into_page)
expect "Tab reaches the page, heard as a document named by its message" yes \
  "$([[ $entered =~ ^Message\ from\ [^,]+\ document\ text\.$ ]] && echo yes || echo "no: $entered")"
link_heard() { spoken_since_mark | grep -qxF "Read the story, link" && echo heard || echo "silent: $(spoken_since_mark | grep -v '^tab ' | tr '\n' '|')"; }
for n in 1 2 3; do
  orca_mark
  xdotool key Tab
  expect "Tab to the newsletter's link $n speaks its name and that it is a link" heard "$(wait_for heard link_heard)"
done
stop_velmo
expect "the newsletter's run leaves no sanitizer report or critical" 0 "$(reports)"

# A thread of plain replies: Tab reaches each message's text, spoken whole however many
# paragraphs it has, and Space on a message's own "Show quoted text" button speaks that it is
# expanded and its new name.
met_before=$(grep -cE "object:children-changed:add for \[desktop frame \| main\] in None \([0-9]+, 0, \[application \| velmo\]\)" "$orca_debug")
start_velmo --window-size=1280x800 --thread=englishReplies
timeout 10 xdotool windowfocus --sync "$window"
expect "Orca meets the third window" met "$(wait_for met met_again)"
orca_mark
xdotool key F6
expect "F6 comes to the reading pane" spoken "$(wait_spoken "push button")"
# Tab until Orca speaks a line holding the text, once each press has been answered.
tab_to() {  # text, most presses
  for _ in $(seq 1 "$2"); do
    orca_mark
    xdotool key Tab
    [[ $(wait_spoken "$1" 3) == spoken ]] && { echo spoken; return; }
  done
  echo silent
}
expect "Tab reaches the earlier messages" spoken "$(tab_to "earlier messages push button" 20)"
# Space reveals the earlier messages and puts the keyboard in the first of them: its text is heard
# where the keyboard lands on it, else a Tab or two on. The text is two paragraphs: its greeting
# and the rest.
first_text="Hi Noor, hi Jonas, Thanks for sending this over."
orca_mark
xdotool key space
heard=$(wait_spoken "$first_text" 3)
[[ $heard == spoken ]] || heard=$(tab_to "$first_text" 6)
expect "the first message's text is spoken whole" spoken "$heard"
expect "Tab reaches its quoted-text button" spoken "$(tab_to "Show quoted text collapsed push button" 3)"
orca_mark
xdotool key space
expect "Space on it speaks its new name and that it is expanded" spoken "$(wait_spoken "expanded")"
expect "with its new name" spoken "$(wait_spoken "Hide quoted text")"
stop_velmo
expect "the replies' run leaves no sanitizer report or critical" 0 "$(reports)"
[[ $failures -eq 0 ]] || { echo "Orca spoke:"; spoken_texts; }
finish
