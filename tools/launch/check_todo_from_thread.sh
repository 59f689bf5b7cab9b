#!/usr/bin/env bash
# A to-do made from a thread as a person makes one, and its reminder done from the desktop: the
# account is added through Settings against the loopback Google and Gmail (endtoend_session.sh),
# then the application starts again with its wall clock faked by libfaketime to 14:00 of a fixed
# day. A click opens "Lunch on Friday?", T opens the to-do tray over it with the thread's subject
# as the title, Tab and a typed time a little ahead of the faked clock fill When, and Enter adds it:
# the database holds the to-do linked to the thread, due that minute. At the minute, not before,
# its reminder reaches python3-dbusmock's notification daemon as one Notify with the to-do's
# title, its due time, the mail's sender and a Done button; the daemon's report of Done marks the
# to-do done in the database and in the window's list, where To-dos folds it away among the done
# ones and unfolded reads it done.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_todo_from_thread.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"
source "$here/todo_reminder_check.sh"

lunch="Lunch on Friday?"
add_account "$lunch"
thread=$(sql "SELECT id FROM thread WHERE subject = 'Lunch on Friday?'")
expect "the thread is stored" yes "$([[ -n "$thread" ]] && echo yes || echo no)"
stop_velmo

# A start with no options, as a user starts it: any debug option makes a scripted run, whose
# reminders are recorded rather than posted. The faked wall clock reads 14:00:00 at the start, as
# an offset from the real one kept in a file that libfaketime reads at every call, so that the
# check can move it on; the steady clock stays the kernel's, since a futex's deadline is read
# against it.
day=2026-03-05
clock_file=$home/faked-clock
offset=0
# Moves the faked clock to the wall time $1; the file is replaced whole, so no read finds it empty.
set_faked_clock() {
  offset=$(( $1 - $(date +%s) ))
  printf '%+d\n' "$offset" >"$clock_file.new" && mv "$clock_file.new" "$clock_file"
}
faked_now() { echo $(( $(date +%s) + offset )); }
set_faked_clock "$(date -u -d "$day 14:00:00" +%s)"
ASAN_OPTIONS=$faked_asan_options LD_PRELOAD=$faketime_library FAKETIME_TIMESTAMP_FILE=$clock_file FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
  start_velmo
second_start=$SECONDS
timeout 10 xdotool windowfocus --sync "$window"
expect "the second start shows the account's mail" 1 "$(wait_long 1 160 rows_with "$lunch")"
# How long the mail took to show sizes the lead before the to-do's minute below.
lead=$(( (SECONDS - second_start) * 3 + 12 ))
[[ $lead -gt 45 ]] && lead=45
open_thread "$lunch"

dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
# The window fills on its own time: T is pressed again until the tray shows.
shown=none
for _ in $(seq 1 20); do
  xdotool key t
  for _ in $(seq 1 8); do
    shown=$(dialog)
    [[ "$shown" == "New to-do" ]] && break 2
    sleep 0.25
  done
done
expect "T over the open thread opens the to-do tray" "New to-do" "$shown"
expect "the Title field has the keyboard" held "$(wait_state text Title focused)"
xdotool key Tab
expect "Tab reaches the When field" held "$(wait_state text When focused)"

# The due minute is the first whole minute at least the lead ahead of the faked clock now, time
# enough for the save and the plan on this machine (a to-do already due when it is planned gets no
# reminder), and no more, since the check waits it out; typed as a time alone, it is today's. The
# clock is then moved on to the lead before it rather than the check waiting out the rest of the
# minute: the to-do is made after the move, so its reminder is planned against the moved clock.
now=$(faked_now)
due=$(( (now + lead + 59) / 60 * 60 ))
now=$(( due - lead ))
set_faked_clock "$now"
typed=$(date -u -d "@$due" +%H:%M)
due_minute=$(( (due - $(date -u -d "$day" +%s)) / 60 ))
xdotool type --delay 40 "$typed"
xdotool key Return
expect "Enter closed the tray" none "$(wait_for none dialog)"

# A to-do given its thread's subject as it stands keeps no title of its own: it shows the subject.
stored() {
  sql "SELECT coalesce(title, 'subject'), account_email, thread_id, due_day, due_minute, coalesce(completed_at, 'open')
       FROM todo WHERE deleted_at IS NULL" | paste -sd'|' -
}
wanted="subject	ann@example.com	$thread	$day	$due_minute	open"
expect "the to-do is stored linked to the thread, due at the typed minute" "$wanted" "$(wait_for "$wanted" stored)"
todo=$(sql "SELECT id FROM todo WHERE thread_id = ?" "$thread")

# The reminder comes at the minute: none before it, and the wait lasts to the minute and 20 s past.
notified() { $daemon_tool count; }
early=$(notified)
if (( $(faked_now) < due )); then expect "no reminder before the minute" 0 "$early"; fi
wait_notified() {
  local until=$(( SECONDS + due - now + 20 ))
  while [[ $(notified) -lt 1 && $SECONDS -lt $until ]]; do sleep 0.25; done
  notified
}
expect "its reminder reaches the daemon once" 1 "$(wait_notified)"
notified_at=$SECONDS
number=$($daemon_tool number "$lunch")
# ICU writes a narrow no-break space before the day period; the thread's sender follows.
expect "with the to-do's title, its due time and its mail's sender" \
  "$lunch|$(date -u -d "@$due" +%-I:%M)"$'\u202f'"$(date -u -d "@$due" +%p), from Bea Kim" \
  "$($daemon_tool texts "$number" | paste -sd'|' -)"
expect "and a Done button" Done "$($daemon_tool buttons "$number")"

# The window's list before Done: To-dos reads the row open.
row() { names_tree | awk -F'\t' -v start="To-do, $lunch, " '$2 == "push button" && index($3, start) == 1 { print $3; exit }'; }
row_state() { local shown; shown=$(row); [[ -n "$shown" ]] && echo "${shown##*, }" || echo none; }
# The sidebar's place is named "To-dos" and, with open ones, their count after it.
todos_extents() { tree | awk -F'\t' '$2 == "push button" && index($3, "To-dos") == 1 && $5 != "none" { print $5; exit }'; }
todos_place=$(wait_output 80 todos_extents)
expect "the sidebar offers To-dos" yes "$([[ -n "$todos_place" ]] && echo yes || echo no)"
click_at "$todos_place"
expect "To-dos lists the to-do open" open "$(wait_for open row_state)"

$daemon_tool press "$number" Done
done_in_store() { sql "SELECT completed_at IS NOT NULL FROM todo WHERE id = ?" "$todo"; }
expect "Done marks the to-do done in the database" 1 "$(wait_for 1 done_in_store)"
# A done to-do leaves the open rows for the fold of the done ones, which unfolds on a click.
fold() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^[0-9]+ done$/ { print $3; exit }'; }
expect "the list folds it among the done" "1 done" "$(wait_for "1 done" fold)"
press "push button" "1 done"
expect "and unfolded reads it done" done "$(wait_for done row_state)"
# A second showing would come within two seconds of the first.
(( SECONDS < notified_at + 3 )) && sleep $(( notified_at + 3 - SECONDS ))
expect "the reminder was shown once" 1 "$(notified)"
stop_velmo

finish
