#!/usr/bin/env bash
# Velmo runs on a Linux desktop: nothing it shows may name another platform's things ("Mac",
# "macOS", "Finder", "iCloud", "Dock", "System Settings", "Quick Look", "⌘", "⌥", each as a word;
# tools/launch/platform_words.py finds them). Three readings, under the X server of
# run_under_xvfb and its session bus:
#   the strings of the built program (its read-only and data sections), which holds our own
#   libraries too, with the few hits no user reads allowed in platform_words.py, each with its reason;
#   every text of the first run's steps over the accessibility bus (names, descriptions and text
#   contents) with an account connected through the browser flow: the account card and the Gmail
#   labels card, as check_onboarding_connected.sh walks them over the loopback Google and Gmail
#   with its reads turned on (the first run without an account, from the film to the inbox, is
#   read and searched by check_onboarding_firstrun.sh itself, whose walk it is);
#   the rest of the window in one run on the practice mailbox: the main window, the main menu, a
#   thread's menu, the composer, the command palette, Today and To-dos, and every section of the
#   settings.
# Usage: run_under_xvfb dbus-run-session -- check_platform_words.sh path/to/velmo path/to/fake_sign_in_services
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
services=$2
scanner=$here/platform_words.py

# The scanner first: each word planted in a reading is found, in a name, a description or a text,
# and words that only hold one ("Machine", "macro", "Docker", "iClouds") are not.
planted=$home/planted.txt
printf '%s\t%s\t%s\t%s\n' \
  label "Open in Finder" "" "" label "" "Shown in the Dock" "" text "" "" "Press ⌘K" \
  label "Hold ⌥ to drag" "" "" label "Made for Mac" "" "" label "Runs on MacOS" "" "" \
  label "Saved to iCloud" "" "" label "Open System Settings" "" "" label "Quick Look" "" "" \
  label "Machine learning, macro keys, Docker images, iClouds" "" "" >"$planted"
expect "the scanner finds each planted word" 9 "$(python3 "$scanner" texts "$planted" | grep -c .)"
expect "and no word that only holds one" 0 "$(python3 "$scanner" texts "$planted" | grep -c 'Machine')"
# In the program's bytes a word counts inside a string, which ends at a NUL or a line break: here
# a C string and a line of an embedded file do, and the bytes of "⌘" amid a table of offsets (as
# the sanitizer build once held them) and "icloud.com" (allowed) do not.
printf '\x05\x98\x05\xe2\x8c\x98\x05\x32\x9e\x98\0Press \xe2\x8c\x98K\0<b>Hold \xe2\x8c\xa5</b>\nmail at icloud.com\0' >"$planted.bin"
expect "the scanner finds the program's two planted strings" "Press ⌘K|<b>Hold ⌥</b>" \
  "$(python3 "$scanner" binary "$planted.bin" | cut -f2 | paste -sd '|')"

# The program's strings: the sections its texts and embedded resources live in. Its code and debug
# information are left out, as their bytes (instructions, addresses) can spell a word by chance.
binary_hits=$(
  for section in .rodata .data.rel.ro .data; do
    objcopy -O binary --only-section="$section" "$velmo" "$home/section.bin" &&
      python3 "$scanner" binary "$home/section.bin"
  done
)
expect "the program's strings name no other platform's things" "" "$binary_hits"

# The connected first run, walked by its own check with a reading at each step, on a session bus
# of its own, as under CTest, so that its keyring and notification daemon stay its own.
walk_first_run() {  # folder, check, arguments...
  local folder=$1 check=$2 walked
  shift 2
  mkdir -p "$folder"
  first_run_texts=$folder dbus-run-session --config-file="$here/../xvfb/session-bus.conf" -- "$here/$check" "$velmo" "$@" >"$folder.log" 2>&1
  walked=$?
  expect "$check walks the first run to its end" 0 "$walked"
  [[ $walked -eq 0 ]] && return
  grep -a -E '^FAIL|passed' "$folder.log"
}
step_read() { compgen -G "$1/[0-9][0-9] $2.txt" >/dev/null && echo read || echo none; }
connected=$home/connected
walk_first_run "$connected" check_onboarding_connected.sh "$services"
for step in "account card, connected" "labels card"; do
  expect "the connected first run's \"$step\" is read" read "$(step_read "$connected" "$step")"
done
first_run_hits=$(python3 "$scanner" texts "$connected"/*.txt)
expect "the first run names no other platform's things" "" "$first_run_hits"

# The rest of the window, with a private login keyring as a desktop has.
source "$here/settings_check.sh"
readings=$home/window
mkdir -p "$readings"
read_window() {  # what
  "$reader" texts "$pid" 20 >"$readings/$1.txt" || expect "the texts of the $1 are read" read failed
}

start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 8) -ge 8 ]] && echo yes || echo no)"
read_window "main window"

items=$(open_main_menu)
expect "the main menu opens" yes "$([[ -n "$items" ]] && echo yes || echo no)"
read_window "main menu"
close_menu
expect "the main menu closes" "" "$(wait_for "" "$reader" menu "$pid" 20)"

# A click on the first thread row puts the keyboard on it, for the Menu key.
row=$(tree | nodes_in "list item" ", " | awk -F'\t' '$5 != "none" { print $5; exit }')
expect "a thread row is drawn" yes "$([[ -n "$row" ]] && echo yes || echo no)"
[[ -n "$row" ]] && click_at "$row"
expect "the click selects it" shown "$(wait_for shown role_named panel "Actions for the selected thread")"
xdotool key Menu
expect "the Menu key opens the thread's menu" yes "$([[ -n "$(wait_output 80 "$reader" menu "$pid" 20)" ]] && echo yes || echo no)"
read_window "thread menu"
close_menu
expect "the thread's menu closes" "" "$(wait_for "" "$reader" menu "$pid" 20)"

expect "C opens the composer" shown "$(press_until heading "New mail" c)"
read_window composer
expect "Escape closes the composer" none "$(escape_until_gone heading "New mail")"

expect "Ctrl+K opens the palette" shown "$(press_until dialog "Command palette" ctrl+k)"
read_window "command palette"
expect "Escape closes the palette" none "$(escape_until_gone dialog "Command palette")"

for place in Today To-dos; do
  press "push button" "$place"
  expect "$place shows its list" shown "$(wait_for shown role_named heading "$place")"
  read_window "$place"
done

read_each_settings_section read_window
stop_velmo

window_hits=$(python3 "$scanner" texts "$readings"/*.txt)
expect "the rest of the window names no other platform's things" "" "$window_hits"
finish
