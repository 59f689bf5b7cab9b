#!/usr/bin/env bash
# The window opens on a desktop whose portal has started and never answers a call
# (tools/launch/stuck_portal.py, the only portal its session bus can start): the application
# asks the portal for the colour scheme, gives up on it in time, says so, and opens its window.
# Usage: run_under_xvfb check_stuck_portal.sh path/to/velmo
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [[ -z "${stuck_portal_bus:-}" ]]; then
  # The check's bus: the window checks' own configuration, with the stuck portal's service beside
  # theirs. It runs this script again under that bus.
  bus=$(mktemp -d)
  mkdir "$bus/services"
  printf '[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=%s %s\n' \
    "$here/stuck_portal.py" "$bus/calls" >"$bus/services/org.freedesktop.portal.Desktop.service"
  sed "s|<servicedir>session-services</servicedir>|<servicedir>$here/../xvfb/session-services</servicedir><servicedir>$bus/services</servicedir>|" \
    "$here/../xvfb/session-bus.conf" >"$bus/session.conf"
  stuck_portal_bus=$bus dbus-run-session --config-file="$bus/session.conf" -- "$0" "$@"
  status=$?
  rm -rf "$bus"
  exit $status
fi
source "$here/window_check.sh"

start_velmo
asked=$(grep -c '^org.freedesktop.portal.Settings.Read$' "$stuck_portal_bus/calls" 2>/dev/null)
expect "the application asked the stuck portal for the colour scheme" yes "$([[ ${asked:-0} -ge 1 ]] && echo yes || echo no)"
expect "the application says the portal did not answer" 1 "$(grep -c "settings portal did not answer" "$home/stderr")"
finish
