#!/usr/bin/env bash
# Plays one scripted-run case into the application and checks the files it dumps.
# Usage: run_under_xvfb dbus-run-session -- run_script.sh path/to/velmo testdata/scripts/<case>
#
# A case folder holds:
#   script      the input script, one line, handed over as --script=...; its "until" steps wait
#               for the state the next steps need (a failed one fails the case with its line);
#   options     optional: further launch options, one a line;
#   xdotool     optional: xdotool commands, one a line, sent once the window has the keyboard focus
#               and has drawn its first thread row (xdotool's own "sleep 0.5" spaces keys a person
#               would press apart: a key that comes before the last one painted replaces its jump);
#   velmo-*.txt the expected lines of the dump file of that name, each an extended regular
#               expression that must match the whole of the same line of the dump;
#   quit        optional (empty): once the script has ended, the application is quit through its
#               Quit action on the session bus, as the main menu's Quit does, and must end within
#               20 s with status 0 and no GLib, GDK or GTK warning or critical of its own process.
# The application runs in a fresh home until it logs "Input script ended" (up to 150 s, for the
# layout walk over every view at two widths); every
# expected file is then compared with the dump in the private diagnostics folder, and a mismatch
# prints the case, the file and a unified diff of the expected file against a kept copy of the dump,
# with both paths, in which the expected lines that match stand as the lines they matched.
set -uo pipefail
velmo=$1
case_dir=$2
name=$(basename "$case_dir")
[[ -f "$case_dir/script" ]] || { echo "FAIL: $name: no script file"; exit 1; }

home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime ASAN_OPTIONS=detect_leaks=0
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# A Wayland compositor's socket is named relative to the runtime folder (WebKit's sandbox binds it
# from there): the compositor's, given by its full path, is linked into the fresh one.
if [[ "${WAYLAND_DISPLAY:-}" == /* ]]; then
  ln -s "$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0"
  export WAYLAND_DISPLAY=wayland-0
fi
diagnostics=$XDG_RUNTIME_DIR/velmo
pid=""
# The application keeps running after its script; SIGTERM ends it, and one still up 30 s later
# is killed.
cleanup() {
  if [[ -n "$pid" ]]; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 120); do
      [[ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" =~ ^(Z|)$ ]] && break
      sleep 0.25
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$home"
}
trap cleanup EXIT

arguments=(--test-harness "--script=$(head -1 "$case_dir/script")")
if [[ -f "$case_dir/options" ]]; then
  while IFS= read -r option; do [[ -n "$option" ]] && arguments+=("$option"); done <"$case_dir/options"
fi

"$velmo" "${arguments[@]}" 2>"$home/stderr" &
pid=$!

if [[ -f "$case_dir/xdotool" ]]; then
  window=""
  for _ in $(seq 1 120); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' 2>/dev/null | head -1)
    [[ -n "$window" ]] && break
    sleep 0.25
  done
  [[ -n "$window" ]] || { echo "FAIL: $name: no window"; cat "$home/stderr"; exit 1; }
  timeout 10 xdotool windowfocus --sync "$window"
  # Keys sent before the first thread row is drawn can be lost on a loaded machine, while the
  # window still wires its keyboard.
  for _ in $(seq 1 120); do
    grep -q "cold start to first thread row" "$home/stderr" && break
    sleep 0.25
  done
  while IFS= read -r command; do
    # Word splitting is the point: each line is an xdotool command line of the case's own.
    # shellcheck disable=SC2086
    [[ -n "$command" ]] && xdotool $command
  done <"$case_dir/xdotool"
fi

ended=no
for _ in $(seq 1 600); do
  grep -q "Input script ended" "$home/stderr" && { ended=yes; break; }
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
if [[ $ended != yes ]]; then
  echo "FAIL: $name: the script did not end"
  tail -20 "$home/stderr"
  exit 1
fi
# An "until" step whose condition never held stops the script with a line that says which.
stopped=$(grep -o "Input script stopped: .*" "$home/stderr")
if [[ -n "$stopped" ]]; then
  echo "FAIL: $name: $stopped"
  tail -20 "$home/stderr"
  exit 1
fi

# The Quit action of the application's own bus connection: a scripted run does not take the
# application's bus name, so its connection is found by the process it belongs to.
quit_action() {
  local name
  for name in $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -oE "':[0-9.]+'" | tr -d "'"); do
    if [[ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null)" == "(uint32 $pid,)" ]]; then
      gdbus call --session --dest "$name" --object-path /app/velmo/Velmo \
        --method org.gtk.Actions.Activate quit '[]' '{}' >/dev/null && return 0
    fi
  done
  return 1
}
quit_failures=0
if [[ -f "$case_dir/quit" ]]; then
  quit_action || { echo "FAIL: $name: no Quit action of the application on the session bus"; quit_failures=1; }
  for _ in $(seq 1 80); do
    [[ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" =~ ^(Z|)$ ]] && break
    sleep 0.25
  done
  if [[ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" =~ ^(Z|)$ ]]; then
    wait "$pid"
    status=$?
    pid=""
    [[ $status -eq 0 ]] || { echo "FAIL: $name: the quit ended with status $status"; quit_failures=1; }
  else
    echo "FAIL: $name: the application did not end within 20 s of its Quit"
    quit_failures=1
  fi
  # The application's own lines only: WebKit's sandboxed helpers log under the process number
  # they have inside their sandbox.
  warnings=$(grep -E "^\(velmo:[0-9]+\): (GLib|GLib-GIO|GLib-GObject|Gdk|Gtk|Gsk)-(WARNING|CRITICAL)|^\*\* \(velmo:[0-9]+\): (WARNING|CRITICAL)" \
    "$home/stderr")
  [[ -z "$warnings" ]] || { echo "FAIL: $name: warnings of the application:"; echo "$warnings"; quit_failures=1; }
fi

# Prints a unified diff of an expected file against a dump, both named by their paths. An expected
# line is a pattern, so each one that matches the dumped line it is paired with (by the longest
# common run of matches) stands as that line: only the lines that really differ are marked.
unified_diff() {
  python3 - "$1" "$2" <<'PYTHON'
import difflib, re, sys
expected_path, dumped_path = sys.argv[1], sys.argv[2]
patterns = open(expected_path, encoding="utf-8").read().splitlines()
dumped = open(dumped_path, encoding="utf-8", errors="replace").read().splitlines()
def matches(pattern, line):
    try:
        return re.fullmatch(pattern, line) is not None
    except re.error:
        return pattern == line
# The longest common subsequence under "the pattern matches the line".
rows, columns = len(patterns), len(dumped)
best = [[0] * (columns + 1) for _ in range(rows + 1)]
for i in range(rows - 1, -1, -1):
    for j in range(columns - 1, -1, -1):
        best[i][j] = best[i + 1][j + 1] + 1 if matches(patterns[i], dumped[j]) else max(best[i + 1][j], best[i][j + 1])
shown = list(patterns)
i = j = 0
while i < rows and j < columns:
    if matches(patterns[i], dumped[j]) and best[i][j] == best[i + 1][j + 1] + 1:
        shown[i] = dumped[j]
        i, j = i + 1, j + 1
    elif best[i + 1][j] >= best[i][j + 1]:
        i += 1
    else:
        j += 1
sys.stdout.writelines(line + "\n" for line in difflib.unified_diff(
    shown, dumped, fromfile=expected_path + " (expected)", tofile=dumped_path + " (dumped)", lineterm=""))
PYTHON
}

failures=$quit_failures
# A failed comparison keeps the dumps it read here, since the fresh home goes at exit.
kept=""
for expected in "$case_dir"/velmo-*.txt; do
  [[ -e "$expected" ]] || continue
  file=$(basename "$expected")
  dumped=$diagnostics/$file
  if [[ ! -f "$dumped" ]]; then
    echo "FAIL: $name: no $file was dumped"
    failures=$((failures + 1))
    continue
  fi
  matches=yes
  if [[ $(wc -l <"$expected") -ne $(wc -l <"$dumped") ]]; then
    matches=no
  else
    while IFS= read -r pattern <&3 && IFS= read -r line <&4; do
      [[ "$line" =~ ^($pattern)$ ]] || { matches=no; break; }
    done 3<"$expected" 4<"$dumped"
  fi
  if [[ $matches == no ]]; then
    [[ -n "$kept" ]] || kept=$(mktemp -d "${TMPDIR:-/tmp}/velmo-script-$name.XXXXXX")
    cp "$dumped" "$kept/$file"
    echo "FAIL: $name: $file does not match its expected lines"
    unified_diff "$expected" "$kept/$file"
    tail -20 "$home/stderr"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] && echo "$name: passed"
[[ $failures -eq 0 ]]
