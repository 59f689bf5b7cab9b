#!/usr/bin/env bash
# Starts the application as a user does, with no option at all and GTK's own choice of drawing
# (run_under_xvfb --as-a-user: no software-only override), on a fresh profile, then quits it through
# its Quit action once its window shows. Then a minute of use, as a user's first minute goes:
# threads opened and closed, a new mail written with an emoji searched in the toolkit's emoji
# chooser and then discarded through the palette, the command palette, Settings, an archive and its undo, ended by
# Ctrl+Q. Each run must end with status 0 and leave no sanitizer report: in the sanitizer build
# the leak checker runs over the whole life of the process.
# Usage: run_under_xvfb --as-a-user dbus-run-session -- check_user_start.sh path/to/velmo
set -uo pipefail
# The sanitizers' own options of the pass, which window_check.sh sets aside for the other checks.
pass_asan_options=${ASAN_OPTIONS:-}
source "$(dirname "$0")/window_check.sh"
export ASAN_OPTIONS=$pass_asan_options

# Mesa's software GL driver keeps state made once per process (behind a pthread_once) for the
# process's life. On a bare X server GTK's first try, through EGL, fails and unloads the driver
# before it draws through GLX, and the leak checker then reports that state as 128 bytes leaked
# from an unloaded module, which no suppression can name. Loaded ahead of the application, the
# driver stays mapped until the exit, and the leak checker judges Mesa's blocks by what its globals
# still reach, as for any loaded library. (A desktop with a GPU keeps its driver loaded anyway.)
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
preload=()
[[ "$ASAN_OPTIONS" == *detect_leaks=1* && -f "$driver" ]] && preload=("LD_PRELOAD=$driver")
# Waits up to 60 s, which a loaded sanitizer run may take, for the window of the application $pid.
await_window() {
  window=""
  for _ in $(seq 1 240); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
    [[ -n "$window" ]] && break
    sleep 0.25
  done
  expect "the window shows" yes "$([[ -n "$window" ]] && echo yes || echo no)"
}

# The plain start keeps the pass's settings, the slow unwinder among them: the desktop libraries
# are built without frame pointers, and only that unwinder follows an allocation through them to
# the caller tools/xvfb/lsan.supp names (GLib's quark blocks are known only by theirs). Compiled
# into the application as its own default, the same setting made the sanitizer build's window
# checks lose keys under load (velmo_endtoend_mail), so it stays the run's.
env "${preload[@]}" "$velmo" 2>>"$home/stderr" &
pid=$!
await_window
quit_action
wait_end
expect "the quit ends with status 0" 0 "$ended"
expect "the quit leaves no report" 0 "$(reports)"
stop_velmo

# The minute of use, on the practice mailbox (the first run, which the plain start above showed,
# would cover it), read through the accessibility bus as a screen reader reads it.
env "${preload[@]}" GTK_A11Y=atspi "$velmo" --onboarding=never --window-size=1280x800 2>>"$home/stderr" &
pid=$!
await_window
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 8) -ge 8 ]] && echo yes || echo no)"
thread_open() { role_named panel "No thread open" | sed 's/shown/none/; t; s/none/open/'; }
for _ in 1 2 3; do
  expect "J selects a thread" shown "$(press_until panel "Actions for the selected thread" j)"
  xdotool key Return
  expect "Return opens it" open "$(wait_for open thread_open)"
  xdotool key Escape
  expect "Escape closes it" none "$(wait_for none thread_open)"
done

expect "C opens a new mail" shown "$(press_until heading "New mail" c)"
xdotool type --delay 40 'ann@example.com, '
xdotool key Return
xdotool type --delay 40 'Samples'
xdotool key Return
xdotool type --delay 40 'thanks for the samples '
# Ctrl+. in the body opens the toolkit's emoji chooser; its search keeps the sections with a match
# (the chooser fills them a few at a time, so their count proves nothing).
emoji_cells() { names_tree | nodes_in "table cell" '^GtkEmojiChooserChild$' | grep -c .; }
expect "Ctrl+. opens the emoji chooser" shown "$(press_until entry "GtkSearchEntry" ctrl+period)"
expect "with its sections" shown "$(wait_for shown role_named label "Body & Clothing")"
xdotool type --delay 80 'smile'
narrowed() { [[ $(emoji_cells) -gt 0 && "$(role_named label "Body & Clothing")" == none ]] && echo yes || echo no; }
expect "the search narrows it to smiles" yes "$(wait_for yes narrowed)"
xdotool key Escape
expect "Escape closes the chooser" none "$(wait_for none role_named entry "GtkSearchEntry")"
# The palette's "Discard draft" discards the new mail.
first_result() { "$reader" places "$pid" "Results" 20 | awk -F'\t' '$1 == "push button" { print $2; exit }'; }
discard_first() { [[ "$(first_result)" == "Discard draft"* ]] && echo yes || echo no; }
expect "Ctrl+K opens the palette" shown "$(press_until dialog "Command palette" ctrl+k)"
xdotool type --delay 60 'discard draft'
expect "which offers Discard draft first" yes "$(wait_for yes discard_first)"
xdotool key Return
expect "Return discards the new mail" none "$(wait_for none role_named heading "New mail")"
expect "Ctrl+K opens the palette again" shown "$(press_until dialog "Command palette" ctrl+k)"
xdotool type --delay 60 'inbox'
expect "Escape closes it" none "$(escape_until_gone dialog "Command palette")"
expect "Ctrl+, opens Settings" shown "$(press_until panel "Settings" ctrl+comma)"
expect "Escape closes them" none "$(escape_until_gone panel "Settings")"

# The first rows of the list by sender and subject (their times move on): the archive takes the
# selected one out, its undo puts it back.
rows() { names_tree | nodes_in "list item" ", " | cut -f3 | cut -d, -f1,2 | head -6; }
expect "J selects a thread" shown "$(press_until panel "Actions for the selected thread" j)"
before=$(rows)
xdotool key a
archived() { [[ "$(rows)" != "$before" ]] && echo yes || echo no; }
expect "A archives it" yes "$(wait_for yes archived)"
xdotool key ctrl+z
expect "Ctrl+Z puts it back" "$before" "$(wait_for "$before" rows)"

xdotool key ctrl+q
# The leak checker walks the whole heap at the exit: under the sanitizer that takes its time.
wait_end
[[ "$ended" == running ]] && wait_end
expect "Ctrl+Q ends it with status 0" 0 "$ended"
expect "the minute leaves no report" 0 "$(reports)"
stop_velmo
finish
