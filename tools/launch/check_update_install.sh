#!/usr/bin/env bash
# Installs an update through the main menu, as a user does, under the X server of run_under_xvfb
# and its session bus. The program runs from a per-user install in a fresh home
# (~/.local/lib/velmo/1.4.0) and reads a loopback HTTPS feed signed by the test key
# (tools/fake-update-feed), whose certificate alone it trusts. First three feeds it must refuse: a
# tampered one, a signed one offering a version older than the running one and a signed one
# offering the running version itself. Each refusal is logged, the menu still offers the check
# and nothing is fetched or installed. Then the signed feed of a newer version: the menu turns to
# "Restart to update", choosing it quits to install, "current" names the new version, and its
# program runs. One run of the program checks the four feeds in turn, which the feed server serves
# one after another at one address, as a feed that changes between two checks.
# Usage: run_under_xvfb dbus-run-session -- check_update_install.sh path/to/velmo path/to/fake_update_feed VERSION
# where VERSION is the one the program was built as.
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
feed_server=$2
running_version=$3
[[ -n "$running_version" ]] || { echo "FAIL: no running version given"; exit 1; }
signing_key="$here/../../testdata/update/test_signing_key.pem"
library=$home/.local/lib/velmo
mkdir -p "$library/1.4.0/bin"
cp "$velmo" "$library/1.4.0/bin/velmo"
velmo=$library/1.4.0/bin/velmo
# The new version's program leaves a marker with the arguments it was given.
cat >"$home/new-program" <<PROGRAM
#!/bin/sh
echo "1.5.0 ran: \$*" >"$home/marker"
PROGRAM
chmod 755 "$home/new-program"

server_pid=""
stop_server() { [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }; server_pid=""; }
trap 'stop_server; stop_velmo; rm -rf "$home"' EXIT
# Starts the feed server with these options, its paths asked for in $1.requests (those of each
# feed before a line "--"); the address is in $1/feed-url once it serves.
serve() {  # folder, options...
  local folder=$1
  shift
  "$feed_server" --signing-key "$signing_key" --version 1.5.0 "$@" --program "$home/new-program" --folder "$folder" \
    >"$folder.requests" 2>>"$home/server-stderr" &
  server_pid=$!
  for _ in $(seq 1 80); do
    [[ -s "$folder/feed-url" ]] && return 0
    sleep 0.25
  done
  echo "FAIL: the feed server did not start"
  cat "$home/server-stderr"
  exit 1
}
start_with_feed() {  # folder
  start_velmo --window-size=1280x800 --test-harness --update-feed="$(cat "$1/feed-url")" --update-feed-ca="$1/certificate.pem"
}

item_states() { "$reader" states "$pid" "menu item" "$1" 5; }
# Chooses the open menu's item by keyboard (a popover's extents on AT-SPI are its own surface's,
# not the window's): Up from the opened menu wraps to the last item and walks back to it.
choose() {  # item
  for _ in $(seq 1 8); do
    xdotool key Up
    sleep 0.2
    if [[ " $(item_states "$1") " == *" focused "* ]]; then
      xdotool key Return
      return 0
    fi
  done
  echo "no focus reached $1"
}
# Waits up to 40 s for standard error to hold a line matching the expression after the mark
# (`mark_stderr`), since each check of a feed logs as the one before did; prints it.
stderr_mark=0
mark_stderr() { stderr_mark=$(wc -l <"$home/stderr"); }
since_mark() { tail -n +"$((stderr_mark + 1))" "$home/stderr" | grep -a -m1 -E "$1"; }
wait_line() { wait_output 160 since_mark "$1"; }
check_item="Check for updates…"
# Opens the menu until the check item is sensitive (the updater starts with the session) and
# chooses it.
ask_for_check() {
  local items
  mark_stderr
  for _ in $(seq 1 20); do
    items=$(open_main_menu)
    if [[ " $(item_states "$check_item") " == *" sensitive "* ]]; then
      choose "$check_item"
      return
    fi
    close_menu
    sleep 0.5
  done
  echo "the check item never became sensitive: $items"
}
ended() {  # seconds: "yes" once the application has ended
  for _ in $(seq 1 $(($1 * 4))); do
    [[ "$(running)" == no ]] && { wait "$pid" 2>/dev/null; pid=""; echo yes; return; }
    sleep 0.25
  done
  echo no
}

# A version below the running one: its last part above zero taken down by one.
older_than() {
  local parts at
  IFS=. read -ra parts <<<"$1"
  for ((at = ${#parts[@]} - 1; at >= 0; at--)); do
    if [[ ${parts[at]} -gt 0 ]]; then
      parts[at]=$((parts[at] - 1))
      break
    fi
  done
  (IFS=.; echo "${parts[*]}")
}
# The paths asked for while the feed server served its Nth feed, once it has moved past it.
feeds=$home/feeds
served() { awk -v n="$1" 'BEGIN { feed = 1 } $0 == "--" { feed++; next } feed == n' "$feeds.requests"; }
feed=1
# Has the server serve its next feed, once it has printed what the one before was asked for.
next_feed() {
  local moved
  kill -USR1 "$server_pid"
  moved=$(wait_long "$feed" 80 grep -cx -- -- "$feeds.requests")
  expect "the feed server moves on from its feed $feed" "$feed" "$moved"
  feed=$((feed + 1))
}
# After a check of the feed served now that must be refused: the refusal is in standard error
# (a line matching the expression), the menu still offers the check and no restart, only the feed
# and its signature were asked for, and nothing is installed or staged.
expect_refused() {  # what, expression of the logged line
  local what=$1 items asked
  expect "the $what is refused and that is logged" yes "$([[ -n "$(wait_line "$2")" ]] && echo yes || echo no)"
  items=$(open_main_menu)
  expect "after the $what the menu still offers the check" yes "$(grep -qxF "$check_item" <<<"$items" && echo yes || echo no)"
  expect "after the $what the menu offers no restart" no "$(grep -qx 'Restart to update' <<<"$items" && echo yes || echo no)"
  close_menu
  next_feed
  asked=$(served $((feed - 1)))
  expect "of the $what the feed and its signature were read" yes \
    "$(grep -qx /feed.json <<<"$asked" && grep -qx /feed.json.sig <<<"$asked" && echo yes || echo no)"
  expect "of the $what no archive was fetched" no "$(grep -q 'tar.xz' <<<"$asked" && echo yes || echo no)"
  expect "after the $what nothing is installed" "1.4.0" "$(ls -A "$library" | tr '\n' ' ' | sed 's/ $//')"
  expect "after the $what nothing is staged" "" "$(ls -A "$home/cache/velmo/updates" 2>/dev/null)"
}

# A feed changed after it was signed; then a signed feed offering an older version, which would
# take the user back; then one offering the running version; then the signed feed of 1.5.0.
older=$(older_than "$running_version")
serve "$feeds" --tampered --next "$older" --next "$running_version" --next 1.5.0
start_with_feed "$feeds"
ask_for_check
expect "the tampered feed fails the check" yes "$([[ -n "$(wait_line '^velmo-update: failed')" ]] && echo yes || echo no)"
expect_refused "tampered feed" 'Update failed: .*signature'

ask_for_check
expect "the older version fails the check" yes "$([[ -n "$(wait_line '^velmo-update: failed')" ]] && echo yes || echo no)"
expect_refused "older version" \
  "Update failed: The update feed offers ${older//./\\.}, older than this ${running_version//./\\.}\\."

# A signed feed offering the running version: nothing is new.
ask_for_check
expect_refused "running version" \
  "The update check ended: Velmo ${running_version//./\\.} is the newest version\\."

# The signed feed.
ask_for_check
ready=$(wait_line '^velmo-update: ready')
expect "the update is ready" "velmo-update: ready 1.5.0" "$ready"
items=$(open_main_menu)
expect "the menu offers the restart" yes "$(grep -qx 'Restart to update' <<<"$items" && echo yes || echo no)"
expect "the menu has no check" no "$(grep -q '^Check for updates' <<<"$items" && echo yes || echo no)"
choose "Restart to update"
expect "choosing it quits" yes "$(ended 30)"
expect "the run said it quits to install" yes "$(grep -aqx 'velmo-update: quitting to install' "$home/stderr" && echo yes || echo no)"
expect "current names the new version" 1.5.0 "$(readlink "$library/current")"
expect "the old version stays beside it" yes "$([[ -x "$library/1.4.0/bin/velmo" ]] && echo yes || echo no)"
"$library/current/bin/velmo" --whats-new=show
expect "the new version's program runs" "1.5.0 ran: --whats-new=show" "$(cat "$home/marker" 2>/dev/null)"
stop_server
expect "the archive was fetched once" 1 "$(served "$feed" | grep -c 'velmo-1.5.0.tar.xz')"

finish
