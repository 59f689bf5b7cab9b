# Sourced by the end-to-end checks (check_endtoend_*.sh PATH/TO/VELMO PATH/TO/FAKE_SIGN_IN_SERVICES)
# after nothing else: the window checks' home, tally and polling (window_check.sh), a private
# unlocked login keyring (settings_check.sh), python3-dbusmock's notification daemon on the session
# bus, and the loopback Google and Gmail of fake_sign_in_services over real HTTP, with the browser
# stand-in first on PATH. `add_account` then signs in through Settings as a person would and waits
# for the mail; the helpers below type into the window and read it, the profile's mail.sqlite and
# the fake's log.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window_check.sh"
source "$here/settings_check.sh"
services=$2
client=4242-loopback.apps.googleusercontent.com

# GLib would take a desktop's own notification service first; the checks speak to the daemon.
export GNOTIFICATION_BACKEND=freedesktop
daemon_tool="/usr/bin/python3 $here/notification_daemon.py"
/usr/bin/python3 -m dbusmock --session -t notification_daemon -p '{"capabilities": "body actions"}' \
  >"$home/daemon.log" 2>&1 &
daemon=$!
trap 'stop_velmo; kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$home"' EXIT
[[ "$(wait_for yes $daemon_tool owned)" == yes ]] || { echo "FAIL: no notification daemon"; exit 1; }

coproc SERVICES { "$services" "$client" 2>"$home/services.txt"; }
while read -r line <&"${SERVICES[0]}"; do
  [[ "$line" == ready ]] && break
  export "${line?}"
done
[[ -n "${VELMO_GMAIL_BASE_URL:-}" ]] || { echo "FAIL: the fake services did not start"; cat "$home/services.txt"; exit 1; }
# One command to the fake services, its one-line answer printed.
ask() { echo "$1" >&"${SERVICES[1]}"; local answer; read -r answer <&"${SERVICES[0]}"; echo "$answer"; }
export PATH="$VELMO_FAKE_BROWSER_FOLDER:$PATH" VELMO_FAKE_BROWSER_LOG=$home/browser.txt
export VELMO_OAUTH_CLIENT_ID=$client

database=$XDG_DATA_HOME/velmo/mail.sqlite
# A query of the profile's store, its rows one a line ("|" between columns).
sql() { sqlite3 -bail "file:$database?mode=ro" "$1" 2>/dev/null; }

# As wait_long, a second apart: for a state one of the application's own timers of many seconds
# brings (an undo time running out, the window finding Gmail out of reach). A reading of the whole
# tree costs the application and the reader about a tenth of a CPU second, and four a second
# through such waits were most of these checks' CPU; a state seen up to a second late only makes
# a check stricter.
wait_slow() { wait_interval=1 wait_long "$@"; }

# Clicks the node once it shows; a failure when it never does.
press() {
  local at
  at=$(wait_output 80 extents_of "$1" "$2")
  if [[ -z "$at" ]]; then
    expect "a $1 \"$2\" to press" shown none
    return 1
  fi
  click_at "$at"
}
# "shown" once a node has this name and description, "none" otherwise.
row_with() { names_tree | awk -F'\t' -v name="$1" -v about="$2" '$3 == name && $4 == about { found = 1 } END { print found ? "shown" : "none" }'; }

# The names of the thread rows in the list, one a line.
rows() { "$reader" places "$pid" Threads 20 | awk -F'\t' '$1 == "list item" && $2 ~ /, / { print $2 }'; }
# How many rows hold that text.
rows_with() { rows | grep -cF -- "$1"; }
# The label ids of a message at the fake, sorted; "missing" without it.
fake_labels() { ask "labels $1"; }
# "yes" when the fake's labels of the message hold the label ("no" otherwise).
fake_has() { [[ " $(fake_labels "$1") " == *" $2 "* ]] && echo yes || echo no; }

# The changes Gmail received ($home/changes.txt, one a line) and whether any came twice: a
# duplicate is a failure, and is printed.
no_change_twice() {
  ask "changes $home/changes.txt" >/dev/null
  local twice
  twice=$(sort "$home/changes.txt" | uniq -d)
  [[ -z "$twice" ]] || printf 'sent twice: %s\n' "$twice" >&2
  [[ -z "$twice" ]] && echo none || echo some
}
# How many changes Gmail received whose line holds each of the given texts.
changes_with() {
  ask "changes $home/changes.txt" >/dev/null
  local lines
  lines=$(cat "$home/changes.txt")
  for text in "$@"; do lines=$(grep -F -- "$text" <<<"$lines"); done
  grep -c . <<<"$lines"
}

# Starts the application over the fake services and signs in through Settings ▸ Accounts ▸ "Add
# account" (the browser stand-in follows the consent page), then goes back to the mail and waits
# until the mailbox's threads (the subjects given) are in the list. The start's options are
# `account_start_options` when it is set (empty for a start as a user makes it, which is no
# scripted run), else the window size.
add_account() {  # subject...
  local consents
  consents=$(ask consents)
  # shellcheck disable=SC2086 # the options are words
  start_velmo ${account_start_options---window-size=1280x800}
  show_settings
  expect "on Accounts" shown "$(wait_for shown named "The mailboxes Velmo reads. A short name tells them apart in All.")"
  press "push button" "Add account"
  expect "the added account is up to date" shown "$(wait_long shown 160 row_with ann@example.com "Up to date")"
  expect "after one consent" $((consents + 1)) "$(ask consents)"
  press "push button" "Back to mail"
  # The account's own Gmail labels wait for their review: the card covers the mail until then.
  end_labels_review
  local subject
  for subject in "$@"; do
    expect "\"$subject\" is in the list" 1 "$(wait_long 1 160 rows_with "$subject")"
  done
}

# How many headings have that name.
headings() { names_tree | awk -F'\t' -v name="$1" '$2 == "heading" && $3 == name' | grep -c .; }
# C until a new mail opens: a key given while the window still settles after a send (the card
# closing, the keyboard coming back to the list) can be lost. Prints how many new mails show.
new_mail() {
  local shown=0
  for _ in 1 2 3; do
    xdotool key c
    shown=$(wait_for 1 headings "New mail")
    [[ "$shown" == 1 ]] && break
  done
  echo "$shown"
}
# C, then a new mail to Dee with the subject and the text given; the keyboard is left in its text.
write_mail() {  # subject, text
  expect "C opens a new mail for \"$1\"" 1 "$(new_mail)"
  expect "with the keyboard in To" held "$(wait_state text To focused)"
  type_text 'dee@example.com, '
  xdotool key Return
  type_field Subject "$1"
  xdotool key Return
  type_field Message "$2"
}
palette_shows() { names_tree | awk -F'\t' '$2 == "dialog" && $3 == "Command palette" { found = 1 } END { print found ? "yes" : "no" }'; }
# Ctrl+K until the palette shows (a key given while the window settles can be lost), then types
# the text given, if any, into its field.
open_palette() {  # [text]
  local opened=no
  for _ in 1 2 3 4 5; do
    xdotool key ctrl+k
    opened=$(wait_for yes palette_shows)
    [[ "$opened" == yes ]] && break
  done
  expect "Ctrl+K opens the palette" yes "$opened"
  [[ -z "${1:-}" ]] || type_text "$1"
}

# The row of the thread with that subject, by its name in the list.
row_of() { rows | grep -F -- "$1" | head -1; }
heading_shows() { names_tree | awk -F'\t' -v name="$1" '$2 == "heading" && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# The stored thread's inbox and unread flags.
in_inbox() { sql "SELECT in_inbox FROM thread WHERE id = '$1'"; }
unread_in_store() { sql "SELECT is_unread FROM thread WHERE id = '$1'"; }
# Types into the focused field at a pace a loaded application reads each key at.
type_text() { xdotool type --delay 40 "$1"; }
# What the named text field of the window holds.
field_text() { "$reader" texts "$pid" 5 2>/dev/null | awk -F'\t' -v name="$1" '$1 == "text" && $2 == name { print $4; exit }'; }
# Types into the focused field, named NAME, and reads it back. On a loaded machine a key xdotool
# sends can fail to reach the window at all ("Kitcen" for "Kitchen", the letter never seen by the
# window's first key handler), and a text the checks compare exactly must then be typed again.
type_field() {  # name, text
  local attempt
  for attempt in 1 2 3; do
    type_text "$2"
    [[ "$(wait_long "$2" 12 field_text "$1")" == "$2" ]] && return 0
    echo "the field \"$1\" read \"$(field_text "$1")\" after typing \"$2\"; typed again"
    xdotool key ctrl+a BackSpace
  done
  return 1
}
# Opens the thread by a click on its row and waits for its heading. A row read while the list
# still moves (a thread back from an undo) can be missed: the click is given again, up to thrice.
open_thread() {  # subject
  local row shown=none
  for _ in 1 2 3; do
    row=$(wait_output 80 row_of "$1")
    press "list item" "$row" || return 1
    shown=$(wait_for shown heading_shows "$1")
    [[ "$shown" == shown ]] && break
  done
  expect "\"$1\" opens" shown "$shown"
}
# Waits for the run to end by itself, as a quit ends it; one still running after 30 s is a failure.
wait_for_exit() {  # what the end shows
  local ended=no
  for _ in $(seq 1 120); do
    [[ "$(running)" == no ]] && { ended=yes; break; }
    sleep 0.25
  done
  expect "$1" yes "$ended"
  [[ $ended == yes ]] || kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}
# The outage checks' readings: a line the window shows outside its live region; the actions queued
# or running; the sends Gmail took; and the outgoing pill's line with the mail's $subject,
# "waiting" (it begins with $waiting_line), "sending" or "none".
shown_line() { names_tree | awk -F'\t' -v text="$1" '$3 == text && $2 != "status bar" { found = 1 } END { print found ? "shown" : "none" }'; }
queued() { sql "SELECT count(*) FROM pending_action WHERE state IN ('queued', 'running')"; }
sends() { changes_with "POST " "messages/send"; }
pill() {
  names_tree | awk -F'\t' -v waiting="$waiting_line" -v subject="$subject" '
    index($3, subject) && index($3, waiting) == 1 { state = "waiting" }
    index($3, subject) && index($3, "Sending") == 1 && state == "" { state = "sending" }
    END { print state == "" ? "none" : state }'
}
