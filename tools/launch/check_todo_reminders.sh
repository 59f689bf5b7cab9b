#!/usr/bin/env bash
# Starts the application as a user would, with no options, beside python3-dbusmock's notification
# daemon on the session bus of run_under_xvfb. A sign-in is made possible (a client ID in the
# environment, no account yet), so the window shows the accounts' own database on disk, where a
# first run makes the tables and the check then writes two to-dos due at 09:30 today and one due
# in the evening. A second run under libfaketime, its wall clock started ten seconds or more
# before 09:30, hands the reminders to the desktop scheduler: each of 09:30 reaches the daemon as
# one Notify at 09:30 and not before, with the to-do's title, its due time and a Done button.
# The daemon's ActionInvoked of a number it never gave, and one of the second notice naming the
# evening's to-do, change nothing; its report of the first notice's Done marks that to-do done in
# the database and withdraws the notice from the scheduler's and the presenter's records. A third
# run, after the second notice's to-do was done outside the application, closes that notice on the
# daemon by the number the second run was given.
# Usage: run_under_xvfb dbus-run-session -- check_todo_reminders.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/todo_reminder_check.sh"
has_todo_table() { sql "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'todo'" 2>/dev/null; }

# The first run makes the accounts' database; it is left before the to-dos are written into it.
# How long its window took to show sizes the second run's lead before the minute.
first_start=$SECONDS
start_velmo
lead=$(( (SECONDS - first_start) * 3 + 10 ))
[[ $lead -gt 50 ]] && lead=50
expect "the first run makes the to-do table" 1 "$(wait_for 1 has_todo_table)"
stop_velmo
day=2026-03-05
made=$(( $(date -u -d "$day 08:00:00" +%s) * 1000 ))
add_todo() {  # id, title, minute of the day
  sql "INSERT INTO todo (id, title, due_day, due_minute, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)" \
    "$1" "$2" "$day" "$3" "$made" "$made"
}
add_todo bank "Call the bank" 570
add_todo rent "Pay the rent" 570
add_todo plants "Water the plants" 1200
expect "the to-dos are stored" 3 "$(sql "SELECT count(*) FROM todo WHERE completed_at IS NULL")"

# The second run's wall clock starts when the library loads, ten seconds before the minute and
# more on a machine whose first start was slow, since a to-do already due when the window plans
# gets no reminder. The steady clock stays the kernel's: a futex's deadline is read against it,
# so a faked one would hold every timed wait of the process for good.
started=$(date +%s.%N)
ASAN_OPTIONS=$faked_asan_options LD_PRELOAD=$faketime_library \
  FAKETIME="@$(date -u -d "$day 09:30:00 UTC $lead seconds ago" '+%Y-%m-%d %H:%M:%S')" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 start_velmo
notified() { $daemon_tool count; }
notified_twice() {
  for _ in $(seq 1 $(( (lead + 20) * 4 ))); do
    [[ $(notified) -ge 2 ]] && break
    sleep 0.25
  done
  notified
}
expect "the two reminders of 09:30 reach the daemon" 2 "$(notified_twice)"
notified_at=$SECONDS
bank=$($daemon_tool number "Call the bank")
rent=$($daemon_tool number "Pay the rent")
expect "one is the bank's, one the rent's" yes "$([[ $bank -ge 1 && $rent -ge 1 ]] && echo yes || echo no)"
# Real seconds from the start to the Notify with that summary, from the daemon's log, whose lines
# begin with the time in milliseconds (its list of calls keeps whole seconds only).
notified_after() {
  awk -v summary="\"$1\"" -v started="$started" \
    '$2 == "Notify" && index($0, summary) { printf "%.1f\n", $1 - started; exit }' "$home/daemon.log"
}
for summary in "Call the bank" "Pay the rent"; do
  expect "$summary at 09:30, not before" yes \
    "$(awk -v s="$(notified_after "$summary")" -v lead="$lead" \
      'BEGIN { print (s != "" && s >= lead - 0.2 && s < lead + 15) ? "yes" : "no" }')"
done
# ICU writes a narrow no-break space before the day period.
expect "with the to-do's title and its due time" $'Call the bank|9:30\u202fAM' \
  "$($daemon_tool texts "$bank" | paste -sd'|' -)"
expect "and a Done button" Done "$($daemon_tool buttons "$bank")"

done_at() { sql "SELECT coalesce(completed_at, 'open') FROM todo WHERE id = ?" "$1"; }
is_done() { [[ "$(done_at "$1")" != open ]] && echo yes || echo no; }
# The reminders shown, as the scheduler's record and the presenter's hold them.
shown() {
  /usr/bin/python3 - "$XDG_DATA_HOME/velmo/todo-reminders.json" "$XDG_CONFIG_HOME/velmo/defaults.json" <<'EOF'
import json
import sys
with open(sys.argv[1]) as file:
    scheduled = json.load(file)["delivered"]
with open(sys.argv[2]) as file:
    presented = [entry["id"] for entry in json.load(file).get("notifications.delivered", [])]
print(" ".join(sorted(scheduled)) + "|" + " ".join(sorted(presented)))
EOF
}

$daemon_tool forge 99 "$bank" Done
$daemon_tool forge "$rent" "$rent" Done todo/plants
sleep 2
expect "a number the daemon never gave marks nothing done" open "$(done_at bank)"
expect "nor does a notice naming a to-do it was not posted for" "open open" "$(done_at plants) $(done_at rent)"
expect "and nothing was withdrawn" "todo/bank todo/rent|todo/bank todo/rent" "$(shown)"

$daemon_tool press "$bank" Done
expect "Done marks the to-do done in the database" yes "$(wait_for yes is_done bank)"
expect "and withdraws its notice" "todo/rent|todo/rent" "$(wait_for "todo/rent|todo/rent" shown)"
# A second showing would come within two seconds of the first; the wait above is mostly longer.
(( SECONDS < notified_at + 3 )) && sleep $(( notified_at + 3 - SECONDS ))
expect "each reminder was shown once" 2 "$(notified)"
expect "the other to-dos stay open" "open open" "$(done_at rent) $(done_at plants)"
stop_velmo

# The rent is paid while the application is closed; the next run's first plan withdraws its notice.
sql "UPDATE todo SET completed_at = ? WHERE id = 'rent'" "$made"
closed_rent() { grep -c "CloseNotification $rent\$" "$home/daemon.log"; }
expect "the daemon has not been told to close the rent's notice" 0 "$(closed_rent)"
start_velmo
expect "a later run closes it by the number the daemon gave" 1 "$(wait_long 1 120 closed_rent)"
rent_recorded() { shown | grep -o todo/rent | wc -l; }
expect "and it leaves both records" 0 "$(wait_for 0 rent_recorded)"
stop_velmo

finish
