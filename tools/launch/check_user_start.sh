#!/usr/bin/env bash
# Starts the application as a user does, with no option at all and GTK's own choice of drawing
# (run_under_xvfb --as-a-user: no software-only override), on a fresh profile, then quits it through
# its Quit action once its window shows. It must end with status 0 and leave no sanitizer report:
# in the sanitizer build the leak checker runs over the whole life of the process.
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
[[ "$ASAN_OPTIONS" == *detect_leaks=1* && -f "$driver" ]] && preload=(env "LD_PRELOAD=$driver")
"${preload[@]}" "$velmo" 2>>"$home/stderr" &
pid=$!
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  sleep 0.25
done
expect "the window shows" yes "$([[ -n "$window" ]] && echo yes || echo no)"
quit_action
wait_end
expect "the quit ends with status 0" 0 "$ended"
expect "the quit leaves no report" 0 "$(reports)"
stop_velmo
finish
