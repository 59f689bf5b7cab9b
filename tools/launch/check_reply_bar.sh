#!/usr/bin/env bash
# Writes a new mail and a reply end to end, as a person would, in a run with two fake accounts
# under the X server of run_under_xvfb and its session bus: "c", two recipients (one whose name
# holds a comma), a subject and a body with accents and a 120-character line, Ctrl+Return; the send
# button reads its countdown over AT-SPI, Ctrl+Z brings the draft back ("Back in your drafts"), and
# Ctrl+Return sends it again. Once its undo time is over, the fake mailbox has received exactly one
# send, and Python's email package reads the mail it kept back as it was typed. Then J and Return
# open the first thread, R opens the reply inline at its foot, "Thanks!" and Ctrl+Return send it:
# one more send, answering the thread's last message, and the pane shows the own message open.
# Last, F forwards the thread and Ctrl+Return sends it: the keyboard goes back to where it was.
# Usage: run_under_xvfb dbus-run-session -- check_reply_bar.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

# The fake mailboxes keep each mail sent in the private runtime folder.
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
read_mail() { python3 "$here/read_sent_mail.py" "$1"; }
field() { awk -F'\t' -v key="$1" '$1 == key { sub(/^[^\t]*\t/, ""); print }'; }

start_velmo --fake-account=two --window-size=1280x800
for _ in $(seq 1 160); do
  grep -q "The session shows the accounts' stored mailbox" "$home/stderr" && break
  sleep 0.25
done
expect "the fake accounts' mailbox shows" 1 "$(grep -c "The session shows the accounts' stored mailbox" "$home/stderr")"
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 4) -ge 4 ]] && echo yes || echo no)"

received() { grep -o 'fake [^ ]* received .*' "$home/stderr"; }
sends() { received | grep -c ' received send$'; }
kept() { grep -o 'fake [^ ]* kept [^ ]*$' "$home/stderr" | awk '{ print $4 }'; }
kept_file() { find "$XDG_RUNTIME_DIR" -name "$1" -type f | head -1; }
# The fake logs a send's raw file as kept just after it logs the send.
kept_at_least() { [[ $(kept | grep -c .) -ge $1 ]] && echo 1 || echo 0; }
headings() { names_tree | nodes_in heading '^New mail$' | wc -l | tr -d ' '; }
send_button() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print $3; exit }'; }
announced() { names_tree | awk -F'\t' '$2 == "status bar" && $3 == "Back in your drafts" { print $3; exit }'; }
waits() {  # seconds, command...: until the command's count reaches one
  local deadline=$((SECONDS + $1))
  shift
  while [[ "$("$@")" -lt 1 && $SECONDS -lt $deadline ]]; do sleep 0.25; done
}
# A second send of one mail would come within five seconds of the first. The check goes on beside
# that wait and counts the sends only once the five seconds since the mark have passed.
mark_send() { sent_at=$EPOCHREALTIME; }
after_settling() {  # command...
  local left
  left=$(awk -v at="$sent_at" -v now="$EPOCHREALTIME" 'BEGIN { left = at + 5 - now; print (left > 0 ? left : 0) }')
  sleep "$left"
  "$@"
}

line120=$(printf 'abcdefghij%.0s' $(seq 1 12))
xdotool key c
expect "c opens a new mail" 1 "$(wait_for 1 headings)"
sleep 0.5
xdotool type --delay 40 '"Lee, Ann" <ann@example.com>, bo@example.org, '
xdotool key Return
sleep 0.3
xdotool type --delay 40 'Grüße zum Plan'
xdotool key Return
sleep 0.3
# A character the keymap lacks is typed through a key xdotool remaps for it; the subject's pace
# gives a loaded application the time to read each key before the map moves on.
xdotool type --delay 40 'Café at noon, é and all.'
xdotool key shift+Return
xdotool type --delay 5 "$line120"
sleep 0.5
xdotool key ctrl+Return
undo=$(wait_output 40 send_button)
expect "the send button counts down" yes "$([[ "$undo" =~ ^Undo\ send,\ sending\ in\ [0-9]+\ s$ ]] && echo yes || echo no)"
xdotool key ctrl+z
expect "Ctrl+Z brings the draft back" "Back in your drafts" "$(wait_for "Back in your drafts" announced)"
expect "the card is open again" 1 "$(wait_for 1 headings)"
expect "nothing went" 0 "$(sends)"
sleep 0.5
xdotool key ctrl+Return
# The undo window (ten seconds) passes, then the mail goes; five seconds more would show a second,
# counted before the reply goes.
waits 60 sends
mark_send
waits 10 kept_at_least 1
first=$(kept | head -1)
file=$(kept_file "${first:-none}")
expect "the mail sent was kept" yes "$([[ -n "$file" ]] && echo yes || echo no)"
expect "only for its owner" 600 "$(stat -c %a "${file:-/dev/null}" 2>/dev/null)"
if [[ -n "$file" ]]; then
  mail=$(read_mail "$file")
  expect "the first address keeps its name whole" $'Lee, Ann\tann@example.com' "$(field to <<<"$mail" | head -1)"
  expect "the second address" $'\tbo@example.org' "$(field to <<<"$mail" | sed -n 2p)"
  expect "the subject as typed" "Grüße zum Plan" "$(field subject <<<"$mail")"
  body=$(field body <<<"$mail")
  expect "the body as typed" yes "$([[ "$body" == "Café at noon, é and all.\\n$line120"* ]] && echo yes || echo "no ('${body:0:200}')")"
fi

# The reply: J and Return open the first thread, R opens the reply at the foot of the thread.
reply_card() { names_tree | awk -F'\t' '$2 == "text" && $3 == "To"' | grep -c .; }
xdotool key Escape
sleep 0.5
xdotool key j Return
sleep 1.5
# How many messages the pane shows, by the highest position its open cards are read with.
shown() {
  names_tree | awk -F'\t' '$2 == "panel" && $3 ~ /^Message [0-9]+, / { split($3, p, /[ ,]/); if (p[2] + 0 > n) n = p[2] + 0 } END { print n + 0 }'
}
shown_before=$(wait_for 1 shown)
xdotool key r
expect "R opens the reply at the thread's foot" yes "$([[ $(wait_for 1 reply_card) -ge 1 ]] && echo yes || echo no)"
sleep 1
xdotool type --delay 40 'Thanks!'
sleep 0.5
expect "exactly one send reached Gmail" 1 "$(after_settling sends)"
xdotool key ctrl+Return
waits 60 bash -c "[[ \$(grep -c ' received send\$' '$home/stderr') -ge 2 ]] && echo 1 || echo 0"
mark_send
waits 10 kept_at_least 2
second=$(kept | sed -n 2p)
file=$(kept_file "${second:-none}")
if [[ -n "$file" ]]; then
  mail=$(read_mail "$file")
  answered=$(field in-reply-to <<<"$mail")
  expect "References ends with the answered message" "$answered" "$(field references-last <<<"$mail")"
  thread=$(sed -E 's/^<(.*)-m[0-9]+@.*>$/\1/' <<<"$answered")
  # The sample mailbox numbers a thread's messages m1, m2, ... in order, each with the Message-ID
  # "<ID@example.com>": the last of the messages the pane showed is the one answered.
  expect "it answers the thread's last message" "<$thread-m$shown_before@example.com>" "$answered"
  subject=$(field subject <<<"$mail")
  expect "the subject carries one Re:" yes "$([[ "$subject" == "Re: "* && "$subject" != "Re: Re: "* ]] && echo yes || echo no)"
  expect "the reply's text" yes "$([[ "$(field body <<<"$mail")" == Thanks!* ]] && echo yes || echo no)"
else
  expect "the reply was kept" yes no
fi
# The own reply arrives as the thread's newest message and is shown open at the foot.
# The open cards are panels named "Message N, SENDER, DATE"; the last is the user's own.
own_open() {
  names_tree | awk -F'\t' '$2 == "panel" && $3 ~ /^Message [0-9]+, / { last = $3 } END { print (last ~ /^Message [0-9]+, (You|Robin Hale), /) ? "own" : last }'
}
expect "the pane shows the own reply open at the foot" own "$(wait_for own own_open)"
expect "exactly one more send" 2 "$(after_settling sends)"

# A forward from the reading pane: F, a recipient, Ctrl+Return. The sent card stays through its
# undo time with its fields off, and the keyboard goes back to what held it before F.
focused_node() { "$reader" focused "$pid" 10 | head -1 | cut -f1,2; }
holder=$(focused_node)
xdotool key f
on_to() { [[ "$(focused_node)" == $'text\tTo' ]] && echo yes || echo "no ($(focused_node))"; }
expect "F opens the forward with the keyboard in To" yes "$(wait_for yes on_to)"
xdotool type --delay 40 'bo@example.org, '
sleep 0.5
xdotool key ctrl+Return
back_on_holder() { [[ "$(focused_node)" == "$holder" ]] && echo yes || echo "no ($(focused_node))"; }
expect "after the forward's send the keyboard is back on '$holder'" yes "$(wait_for yes back_on_holder)"
# It stays there, past the frame in which the toolkit would have moved it.
sleep 1
expect "and stays there" yes "$(back_on_holder)"

finish
