#!/usr/bin/env bash
# Starts the application under the X server of run_under_xvfb and its session bus, and checks the
# attachment chips as a screen reader, a mouse, the keyboard and the desktop's clipboard meet them.
# The attachments showcase thread: a chip per file read by its name, size and state, and "Download
# all"; a click on the web page's chip opens its preview, which must not reach the loopback server
# the page's outside parts point at; Escape closes it. The practice mailbox, a plain launch that
# copies to the desktop's clipboard: a thread with a file, whose chip focused by a click copies its
# file on Ctrl+C as a "text/uri-list" of the downloaded file.
# Usage: run_under_xvfb dbus-run-session -- check_attachment_chips.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
clipboard_tool="$here/x_clipboard.py"
# The loopback port the practice mailbox's web page points at (below the ephemeral range).
port=29613
chip_state=', [^,]+, (Not downloaded|Downloaded|Downloading, [0-9]+%)$'
serve=$(mktemp -d)
server=""
trap 'stop_velmo; [[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$home" "$serve"' EXIT

count_frames() { nodes frame "$1" | grep -c .; }
# Waits until no frame of the application matches; prints how many are left.
wait_no_frame() {
  local got=1
  for _ in $(seq 1 40); do
    got=$(count_frames "$1")
    [[ $got -eq 0 ]] && break
    sleep 0.25
  done
  echo "$got"
}

start_velmo --window-size=1280x800 --thread=attachments
files='^(Lease agreement, signed\.pdf|Floor plan\.png|Inventory\.xlsx|Handover checklist\.docx|House rules\.html)'
expect "a chip per file, read by its name, size and state" 5 "$(wait_count "push button" "$files$chip_state" 5)"
# The reading that found the chips serves what follows, up to the click.
expect "the download button" 1 "$(last_reading | nodes_in "push button" '^Download all$' | grep -c .)"

# Nothing may reach the server: every request it answers is a line on its standard error.
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$serve" 2>"$serve.log" >/dev/null &
server=$!
listening=no
for _ in $(seq 1 40); do
  (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null && { listening=yes; break; }
  sleep 0.25
done
[[ $listening == yes ]] || cat "$serve.log" >&2
expect "the loopback server listens on $port" yes "$listening"
click_at "$(last_reading | nodes_in "push button" "^House rules\.html$chip_state" | head -1 | cut -f5)"
expect "the web page's preview window" 1 "$(wait_count frame '^House rules\.html$' 1)"
# The page's image, style sheet and scripts would be asked for at once; give them time to fail to.
sleep 3
expect "requests the preview made" 0 "$(grep -c 'HTTP/' "$serve.log")"
xdotool key Escape
expect "Escape closes the preview" 0 "$(wait_no_frame '^House rules\.html$')"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

stop_velmo
start_velmo --window-size=1280x800
click_at "$(wait_count "check box" '^Has attachment$' 1 >/dev/null; last_reading | nodes_in "check box" '^Has attachment$' | head -1 | cut -f5)"
expect "a thread with a file" 1 "$([[ $(wait_count "list item" 'Has attachment' 1) -ge 1 ]] && echo 1 || echo 0)"
click_at "$(last_reading | nodes_in "list item" 'Has attachment' | head -1 | cut -f5)"
expect "its chips" 1 "$([[ $(wait_count "push button" "$chip_state" 1) -ge 1 ]] && echo 1 || echo 0)"
chip=$(last_reading | nodes_in "push button" "$chip_state" | head -1)
name=$(cut -f3 <<<"$chip" | sed -E 's/, [^,]+, [^,]+$//')
click_at "$(cut -f5 <<<"$chip")"
expect "the chip's preview window" 1 "$(wait_count frame "^${name//./\\.}$" 1)"
xdotool key Escape
expect "Escape closes the preview" 0 "$(wait_no_frame "^${name//./\\.}$")"
timeout 10 xdotool windowfocus --sync "$window"
xdotool key ctrl+c
copied=""
for _ in $(seq 1 20); do
  copied=$(/usr/bin/python3 "$clipboard_tool" 5 --bytes text/uri-list)
  [[ -n "$copied" ]] && break
  sleep 0.25
done
copied=${copied%$'\r\n'}
expect "a file list on the X clipboard" yes "$([[ "$copied" == file:///* ]] && echo yes || echo no)"
path=$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$copied")
expect "the listed file is the downloaded file" "$name" "$(basename "$path")"
expect "the listed file is there" yes "$([[ -f "$path" ]] && echo yes || echo no)"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

finish
