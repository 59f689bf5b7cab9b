#!/usr/bin/env bash
# Starts the application with two fake accounts and a fresh home under the X server of
# run_under_xvfb and its session bus, and checks that the window opens on the practice mailbox and
# moves, once and only once, to the fake accounts' stored mailbox when their runtime has started:
# the session says so on standard error with its generation.
# Usage: run_under_xvfb dbus-run-session -- check_fake_accounts.sh path/to/velmo
set -uo pipefail
velmo=$1
here=$(cd "$(dirname "$0")" && pwd)
tree_tool="$here/../atspi/accessible_tree.py"
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export ASAN_OPTIONS=detect_leaks=0
failures=0
passes=0
pid=""
trap '[[ -n "$pid" ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$home"' EXIT

expect() {  # what, wanted, got
  if [[ "$2" == "$3" ]]; then passes=$((passes + 1)); else echo "FAIL: $1: wanted $2, got $3"; failures=$((failures + 1)); fi
}
switches() { grep -c "The session shows the accounts' stored mailbox" "$home/stderr"; }

GTK_A11Y=atspi "$velmo" --fake-account=two --window-size=1280x800 2>"$home/stderr" &
pid=$!
window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.25
done
[[ -n "$window" ]] || { echo "FAIL: no window"; cat "$home/stderr"; exit 1; }
frame=$(/usr/bin/python3 "$tree_tool" "$pid" 20 | awk -F'\t' '$2 == "frame" { print $3; exit }')
expect "the window is heard" Velmo "$frame"

# The fake sign-in runs in the background; its end moves the session, up to 40 s on a busy machine.
for _ in $(seq 1 160); do
  [[ "$(switches)" -ge 1 ]] && break
  sleep 0.25
done
expect "one switch" 1 "$(switches)"
expect "from the practice mailbox, at generation 1" 1 \
  "$(grep -c "stored mailbox, leaving the practice mailbox: generation 1$" "$home/stderr")"
kill -0 "$pid" 2>/dev/null && running=yes || running=no
expect "still running" yes "$running"
[[ $failures -eq 0 ]] || cat "$home/stderr"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
