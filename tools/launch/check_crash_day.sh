#!/usr/bin/env bash
# Crash safety of the whole application: a day's work by keys over the loopback Google and Gmail
# (tools/launch/endtoend_session.sh), cut by SIGKILL at a moment drawn from a seed, then a restart on
# the same home that is left to settle. The day: an archive, a thread moved to a new space (its
# Gmail label made and put on), a to-do from a thread, a typed snooze, a setting switched in
# Settings ▸ Privacy,
# a draft typed and put aside, and a mail sent once its undo time is over. While it plays, the
# check writes down what the person was told: an undo pill seen and then gone (its undo time
# over), a to-do and a setting read back from the profile, the draft's last saved text, the
# countdown of the send and its end (the mail has left). After the restart, read against the fake's log
# of every change and every sent mail, and against mail.sqlite and defaults.json:
#   every action told before the kill reached Gmail exactly once, and none reached it twice;
#   the draft holds what the store held at the kill, which holds the last saved text seen;
#   a to-do and a setting saved before the kill are there, the to-do once;
#   the sent mail went out once, or (its undo time not over at the kill) once or back in the
#   drafts, never both and never twice; the store passes SQLite's integrity check.
# Usage:
#   run_under_xvfb dbus-run-session -- check_crash_day.sh VELMO FAKE_SIGN_IN_SERVICES [--seed N]
#   run_under_xvfb check_crash_day.sh VELMO FAKE_SIGN_IN_SERVICES --runs N [--seed N]
# --runs N plays N days, each on a fresh home, bus (its own dbus-run-session) and fake, with seeds drawn from the first (or
# from the clock); a failing run prints its seed, which --seed N --runs 1 plays again.
# --kill-after T puts the kill T tenths of a second into the day instead of the seed's moment.
set -uo pipefail

velmo_arg=$1 services_arg=$2
shift 2
seed="" runs=1 kill_at=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --seed) seed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --kill-after) kill_at=$2; shift 2 ;;
    *) echo "usage: check_crash_day.sh VELMO FAKE_SIGN_IN_SERVICES [--seed N] [--runs N] [--kill-after TENTHS]"; exit 2 ;;
  esac
done
[[ -n "$seed" ]] || seed=$(( $(date +%s%N) % 1000000 ))
# The status of a run whose account was never set up, so that no day was played.
setup_failed=75

if [[ $runs -gt 1 ]]; then
  # Each day on a bus of its own: the keyring and the notification daemon of one day are gone
  # before the next starts.
  RANDOM=$seed
  failed=()
  # The window checks' own bus configuration, as CMakeLists.txt gives the others.
  session_bus=(dbus-run-session --config-file="$(dirname "$0")/../xvfb/session-bus.conf" --)
  for run in $(seq 1 "$runs"); do
    day_seed=$(( (RANDOM << 15 | RANDOM) % 1000000 ))
    echo "== run $run of $runs, seed $day_seed"
    "${session_bus[@]}" "$0" "$velmo_arg" "$services_arg" --seed "$day_seed" --runs 1
    outcome=$?
    # A loaded machine can keep the settings from showing within the sign-in's deadlines; the
    # day under test never began, so it is played once more on a fresh home.
    if [[ $outcome -eq $setup_failed ]]; then
      echo "== run $run again: the account was not set up in time"
      "${session_bus[@]}" "$0" "$velmo_arg" "$services_arg" --seed "$day_seed" --runs 1
      outcome=$?
    fi
    [[ $outcome -eq 0 ]] || failed+=("$day_seed")
  done
  [[ ${#failed[@]} -eq 0 ]] && { echo "all $runs runs sound"; exit 0; }
  echo "FAIL: the runs of seeds ${failed[*]} broke a promise (play one again with --seed N --runs 1)"
  exit 1
fi

set -- "$velmo_arg" "$services_arg"
source "$(dirname "$0")/endtoend_session.sh"
echo "seed $seed"
RANDOM=$seed

invoice="Invoice 2025-03"
lunch="Lunch on Friday?"
plan="Floor plan draft"
add_account "$lunch" "$plan" "$invoice"
[[ $failures -eq 0 ]] || { echo "FAIL: the account was not set up; no day was played"; finish; exit $setup_failed; }
timeout 10 xdotool windowfocus --sync "$window"

ledger=$home/ledger.txt
: >"$ledger"
now() { date +%s.%N; }
# One line a moment: what the person was told and when ("NAME TIME [TEXT]").
told() { printf '%s %s %s\n' "$1" "$(now)" "${2:-}" >>"$ledger"; }
# The time of that entry in the ledger; empty without one.
told_at() { awk -v name="$1" '$1 == name { print $2; exit }' "$ledger"; }
# "yes" when the entry stands in the ledger from before the kill.
before_kill() { local at; at=$(told_at "$1"); [[ -n "$at" ]] && awk -v at="$at" -v kill="$killed_at" 'BEGIN { exit !(at < kill) }' && echo yes || echo no; }

pill_label() {
  names_tree | awk -F'\t' '
    $2 == "label" { last = $3 }
    $2 == "push button" && $3 == "Undo" { print last; found = 1; exit }
    END { if (!found) print "none" }'
}
pill_shown() { [[ "$(pill_label)" != none ]] && echo shown || echo none; }
# After a triage key: the pill is seen, then seen gone once its undo time is over.
pill_then_gone() {  # name
  [[ "$(wait_long shown 80 pill_shown)" == shown ]] || return 1
  told "$1-pill" "$(pill_label)"
  [[ "$(wait_slow none 30 pill_label)" == none ]] || return 1
  told "$1"
}
# The first dialog's name once it is one of the two; "none" after 20 s.
wait_for_either() {
  local got deadline=$((SECONDS + 20))
  while :; do
    got=$(dialog)
    [[ "$got" == "$1" || "$got" == "$2" ]] && { echo "$got"; return; }
    [[ $SECONDS -ge $deadline ]] && { echo none; return; }
    sleep 0.25
  done
}
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
headings() { names_tree | awk -F'\t' -v name="$1" '$2 == "heading" && $3 == name' | grep -c .; }
draft_body() { sql "SELECT body_text FROM draft WHERE subject = '$1'"; }
# C until a new mail opens: a key given while the window settles can be lost.
new_mail() {
  for _ in 1 2 3; do
    xdotool key c
    [[ "$(wait_for 1 headings "New mail")" == 1 ]] && return 0
  done
  return 1
}
send_counting() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print "counting"; exit }'; }
mails=$home/sent
mkdir -p "$mails"
sent_count() { ask "sent $mails"; }
todo_title="Call the plumber about the kitchen"
todo_count() { sql "SELECT count(*) FROM todo WHERE title = '$todo_title' AND deleted_at IS NULL"; }
draft_subject="Notes for the kitchen"
draft_text="The tiles come on Monday, the sink on Wednesday; the painter wants the keys by Friday noon."
send_subject="Keys for the painter"

# The day, step by step; each step writes what the window, the store or Gmail told back. It runs
# in a process group of its own, killed with the application.
day() {
  open_thread "$invoice" && xdotool key a && pill_then_gone archive

  # Without a space yet the tray says so, and N names a new one there as in the list of spaces.
  if open_thread "$lunch" && xdotool key space && [[ "$(wait_for_either "Add to a space" "No spaces yet")" != none ]]; then
    xdotool key n
    [[ "$(wait_for "Add to a new space" dialog)" == "Add to a new space" ]] && type_field "Name of the new space" Kitchen &&
      xdotool key Return && pill_then_gone space
  fi
  [[ -n "$(told_at space)" ]] || echo "no space: the dialog read $(dialog)"

  # A to-do made from the floor plan, the thread open: T until the tray opens, since a key given
  # while the list settles after the move can be lost.
  local tray=none
  open_thread "$plan"
  for _ in 1 2 3; do
    xdotool key t
    tray=$(wait_for "New to-do" dialog)
    [[ "$tray" == "New to-do" ]] && break
  done
  if [[ "$tray" == "New to-do" ]]; then
    # The tray over an open thread starts from its subject.
    xdotool key ctrl+a BackSpace
    type_text "$todo_title"
    xdotool key Return
    [[ "$(wait_for 1 todo_count)" == 1 ]] && told todo
  fi
  [[ -n "$(told_at todo)" ]] || echo "no to-do: the dialog read $tray"

  open_thread "$plan" && xdotool key s && [[ "$(wait_for Snooze dialog)" == Snooze ]] &&
    type_text 'tomorrow 9am' && xdotool key Return && pill_then_gone snooze

  show_settings
  if press label Privacy && [[ "$(wait_for shown named "Load remote images")" == shown ]]; then
    local before
    before=$(stored settings.device loadsRemoteImages)
    press_switch "Load remote images"
    [[ "$(wait_for true stored settings.device loadsRemoteImages)" == true && "$before" != true ]] && told setting
  fi
  press "push button" "Back to mail"

  if new_mail; then
    type_text 'dee@example.com, '
    xdotool key Return
    type_field Subject "$draft_subject"
    xdotool key Return
    # Typed in parts, each part's save waited for: the last text read back is the last save seen.
    local part typed=""
    for part in "The tiles come on Monday," " the sink on Wednesday;" " the painter wants the keys by Friday noon."; do
      type_text "$part"
      typed+=$part
      [[ "$(wait_for "$typed" draft_body "$draft_subject")" == "$typed" ]] && told draft "$typed"
    done
    xdotool key Escape
  fi

  if [[ "$(wait_for 0 headings "New mail")" == 0 ]] && new_mail; then
    type_text 'bea@example.org, '
    xdotool key Return
    type_field Subject "$send_subject"
    xdotool key Return
    type_text "They are under the mat."
    xdotool key ctrl+Return
    # The countdown is the person's receipt; once it is gone the mail has left the composer.
    [[ -n "$(wait_output 80 send_counting)" ]] && told send-counting &&
      [[ -z "$(wait_slow "" 30 send_counting)" ]] && told send-left
  fi
  told day-over
}
# The settings' switches are drawn as check boxes or toggle buttons, named by their row.
press_switch() {
  local role
  for role in "check box" "toggle button" "switch"; do
    [[ -n "$(extents_of "$role" "$1")" ]] && { press "$role" "$1"; return; }
  done
  return 1
}

# The moment of the kill: seconds (to a tenth) after the day begins, drawn from the seed over the
# length of a day on a loaded machine, so that some kills land after its end too.
kill_after=$(( 20 + RANDOM % 640 ))
[[ -n "$kill_at" ]] && kill_after=$kill_at
echo "the kill comes $((kill_after / 10)).$((kill_after % 10)) s into the day"
set -m
day >"$home/day.txt" 2>&1 &
day_pid=$!
set +m
day_began=$(now)
deadline=$(awk -v began="$day_began" -v after="$kill_after" 'BEGIN { printf "%.1f", began + after / 10 }')
while awk -v at="$(now)" -v deadline="$deadline" 'BEGIN { exit !(at < deadline) }'; do sleep 0.1; done
killed_at=$(now)
kill -KILL "$pid"
kill -KILL -- "-$day_pid" 2>/dev/null
wait "$day_pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=""
echo "told before the kill:"
awk -v kill="$killed_at" '$2 < kill { print "  " $0 }' "$ledger"
[[ -s "$home/day.txt" ]] && { echo "the day's notes:"; sed 's/^/  /' "$home/day.txt"; }

# What the store held at the kill.
draft_at_kill=$(draft_body "$draft_subject")
send_draft_at_kill=$(sql "SELECT count(*) FROM draft WHERE subject = '$send_subject'")

# The restart on the same home, left until the queue is empty (a send whose undo time is over
# goes out after it) and Gmail has taken what it will.
start_velmo --window-size=1280x800
waiting() { sql "SELECT count(*) FROM pending_action WHERE state IN ('queued', 'running', 'partial', 'loaded')"; }
expect "the queue empties after the restart" 0 "$(wait_long 0 480 waiting)"

# Every action told before the kill reached Gmail once; an action cut off reached it at most once.
archive_changes=$(changes_with threads/t3/modify '"removeLabelIds":["INBOX"')
if [[ $(before_kill archive) == yes ]]; then
  expect "the told archive is at Gmail" no "$(wait_for no fake_has m4 INBOX)"
  expect "and in the store" 0 "$(in_inbox t3)"
  expect "which got it once" 1 "$archive_changes"
else
  expect "an archive cut off reached Gmail at most once" yes "$([[ $archive_changes -le 1 ]] && echo yes || echo no)"
fi
# A told space's label is waited for, as the other told actions are: read once as the queue had
# just emptied, it was missing once on a loaded machine, and the same seed played again passed.
kitchen_at_gmail() { [[ "$(ask "label-id Spaces/Kitchen")" != missing ]] && echo yes || echo no; }
[[ $(before_kill space) == yes ]] && told_kitchen=$(wait_for yes kitchen_at_gmail)
kitchen=$(ask "label-id Spaces/Kitchen")
kitchen_made=$(changes_with "POST " '"name":"Spaces/Kitchen"')
expect "the space's label was made at most once" yes "$([[ $kitchen_made -le 1 ]] && echo yes || echo no)"
if [[ $(before_kill space) == yes ]]; then
  expect "the told space's label is at Gmail" yes "$told_kitchen"
  expect "on the lunch" yes "$(wait_for yes fake_has m1 "$kitchen")"
  expect "put on once" 1 "$(changes_with threads/t1/modify "\"addLabelIds\":[\"$kitchen\"")"
elif [[ "$kitchen" != missing ]]; then
  expect "a move cut off put the label on at most once" yes \
    "$([[ $(changes_with threads/t1/modify "\"addLabelIds\":[\"$kitchen\"") -le 1 ]] && echo yes || echo no)"
fi
snooze_label=$(sql "SELECT id FROM label WHERE name = 'Snoozed'")
snoozes=0
[[ -n "$snooze_label" ]] && snoozes=$(changes_with threads/t2/modify "\"addLabelIds\":[\"$snooze_label\"")
if [[ $(before_kill snooze) == yes ]]; then
  expect "the told snooze is at Gmail" "no yes" "$(wait_for no fake_has m3 INBOX) $(fake_has m3 "$snooze_label")"
  expect "with its wake time in the store" 1 "$(sql "SELECT count(*) FROM snooze WHERE thread_id = 't2'")"
  expect "which got it once" 1 "$snoozes"
else
  expect "a snooze cut off reached Gmail at most once" yes "$([[ $snoozes -le 1 ]] && echo yes || echo no)"
fi

# The to-do and the setting, once saved, stay; the to-do is never there twice.
if [[ $(before_kill todo) == yes ]]; then
  expect "the saved to-do is there once" 1 "$(todo_count)"
else
  expect "a to-do cut off is there at most once" yes "$([[ $(todo_count) -le 1 ]] && echo yes || echo no)"
fi
[[ $(before_kill setting) == yes ]] &&
  expect "the saved setting is kept" true "$(stored settings.device loadsRemoteImages)"

# The draft keeps what the store held at the kill, which holds the last save seen before it.
seen=""
[[ $(before_kill draft) == yes ]] &&
  seen=$(awk -v kill="$killed_at" '$1 == "draft" && $2 < kill { sub(/^[^ ]+ [^ ]+ /, ""); text = $0 } END { print text }' "$ledger")
expect "the store held the last save seen at the kill" yes "$([[ "$draft_at_kill" == "$seen"* ]] && echo yes || echo no)"
expect "and the draft holds it after the restart" "$draft_at_kill" "$(draft_body "$draft_subject")"
expect "the draft is one" yes "$([[ $(sql "SELECT count(*) FROM draft WHERE subject = '$draft_subject'") -le 1 ]] && echo yes || echo no)"

# The mail sent: once when its undo time was over before the kill (or Gmail took it), else once or
# back in the drafts; never both, never twice.
sent=$(sent_count)
left=$(sql "SELECT count(*) FROM draft WHERE subject = '$send_subject'")
held=$(sql "SELECT count(*) FROM pending_action WHERE kind = 'send' AND state = 'queued'")
expect "no mail went out twice" yes "$([[ $sent -le 1 ]] && echo yes || echo no)"
counting_at=$(told_at send-counting)
if [[ $(before_kill send-left) == yes ]] || { [[ -n "$counting_at" ]] &&
   awk -v at="$counting_at" -v kill="$killed_at" 'BEGIN { exit !(at + 10 < kill) }'; }; then
  expect "the mail whose undo time was over went out" "1 0" "$sent $left"
elif [[ $(before_kill send-counting) == yes ]]; then
  expect "the mail cut off in its undo time went out or is a draft, not both" 1 "$((sent + left + held))"
else
  # Ctrl+Return may have come before the kill while the countdown was still unread.
  expect "a mail cut off before its countdown was read went out at most once, not beside its draft" yes \
    "$([[ $((sent + left)) -le 1 ]] && echo yes || echo no)"
fi
if [[ $sent -eq 1 ]]; then
  mail=$(/usr/bin/python3 "$here/read_sent_mail.py" "$mails/1.eml")
  expect "the mail that went out is the one sent" "$send_subject" "$(awk -F'\t' '$1 == "subject" { print $2 }' <<<"$mail")"
fi

expect "no change reached Gmail twice" none "$(no_change_twice)"
expect "the store is sound" ok "$(sql "PRAGMA integrity_check")"
stop_velmo
[[ $failures -eq 0 ]] || echo "seed $seed"
finish
