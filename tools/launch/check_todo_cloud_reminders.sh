#!/usr/bin/env bash
# Two computers over one sync folder: the to-do cloud peer, as the other computer, makes a to-do
# due at 09:30 today and sends it; the application, started as a user would with that folder
# chosen, the window shaped by the options a user may give (size, appearance, reduced motion),
# which leave the sync and the reminders as they are, and its wall clock faked to before 09:30,
# fetches it at start, and its reminder reaches python3-dbusmock's notification daemon with a
# Done button. The daemon's report of Done marks the
# to-do done in the window's database, and the peer's next fetch finds it done there too.
# Usage: run_under_xvfb dbus-run-session -- check_todo_cloud_reminders.sh path/to/velmo path/to/peer
set -uo pipefail
peer=$2
source "$(dirname "$0")/window_check.sh"
source "$here/todo_reminder_check.sh"

# A first run without the folder, left at once, times a start of this machine: it sizes the
# second run's lead before the minute, as the reminder check over the database does.
first_start=$SECONDS
start_velmo
lead=$(( (SECONDS - first_start) * 3 + 10 ))
stop_velmo

# The folder both computers share, chosen in the application's defaults.
folder=$home/sync
mkdir -m 0700 -p "$folder" "$home/peer" "$XDG_CONFIG_HOME/velmo"
chmod 0700 "$XDG_CONFIG_HOME/velmo"
printf '{"settings.syncFolder":"%s"}\n' "$folder" >"$XDG_CONFIG_HOME/velmo/defaults.json"
chmod 0600 "$XDG_CONFIG_HOME/velmo/defaults.json"
peer_run() { "$peer" "$1" "$folder" other-computer "$home/peer/mail.sqlite" "$home/peer/defaults.json" "${@:2}"; }

day=2026-03-05
expect "the other computer sends its to-do" 0 "$(peer_run make bank "Call the bank" "$day" 570 >/dev/null 2>&1; echo $?)"

# The window starts three times its first start and ten seconds before the minute, and never more
# than 40 seconds: time enough to fetch the to-do and plan.
[[ $lead -gt 40 ]] && lead=40
ASAN_OPTIONS=$faked_asan_options LD_PRELOAD=$faketime_library \
  FAKETIME="@$(date -u -d "$day 09:30:00 UTC $lead seconds ago" '+%Y-%m-%d %H:%M:%S')" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 start_velmo --window-size=1100x720 --appearance=dark --reduce-motion
# The settings sync names its device at start: this computer's own over the folder, never a
# scripted one in memory.
settings_sync() {
  local line
  line=$(grep -m1 -o 'Settings sync as [^ ]*' "$home/stderr")
  if [[ -z "$line" ]]; then echo none; elif [[ "$line" == *" scripted-"* ]]; then echo "in memory"; else echo "over the folder"; fi
}
expect "the settings sync over the chosen folder" "over the folder" "$(wait_for "over the folder" settings_sync)"
arrived() { sql "SELECT title FROM todo WHERE id = 'bank'" 2>/dev/null; }
expect "the to-do arrives in the window's database" "Call the bank" "$(wait_for "Call the bank" arrived)"
notified() { $daemon_tool count; }
notified_once() {
  for _ in $(seq 1 $(( (lead + 20) * 4 ))); do
    [[ $(notified) -ge 1 ]] && break
    sleep 0.25
  done
  notified
}
expect "its reminder reaches the daemon" 1 "$(notified_once)"
bank=$($daemon_tool number "Call the bank")
expect "with a Done button" Done "$($daemon_tool buttons "$bank")"

is_done() { [[ -n "$(sql "SELECT completed_at FROM todo WHERE id = 'bank' AND completed_at IS NOT NULL")" ]] && echo yes || echo no; }
$daemon_tool press "$bank" Done
expect "Done marks it done in the window's database" yes "$(wait_for yes is_done)"
expect "and on the other computer" done "$(peer_run wait-done bank 40 2>/dev/null)"
stop_velmo

finish
