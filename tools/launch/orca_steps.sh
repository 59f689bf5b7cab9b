# Sourced by the window checks that listen to the screen reader (after window_check.sh): Orca runs
# against the check's own session and accessibility bus, with a settings folder of its own under
# the check's home, and every text it would speak is written, one a line, to $orca_speech.
#   start_orca             starts it and waits until it listens; start it before the application,
#                          so that it hears the window's first focus
#   stop_orca              ends it (the check's exit trap should call it too)
#   wait_orca_knows NAME   waits until Orca has met the application of that name (velmo) on the
#                          bus; events of an application it has not met yet it drops unspoken;
#                          a failure if Orca started after its window was already active
#   orca_mark              later waits look only at what is spoken from here on
#   wait_spoken TEXT [S]   waits up to S seconds (20) until a spoken line since the mark holds
#                          TEXT; prints "spoken" or "silent"
#   spoken_since_mark      the lines spoken since the mark
orca_pid=""
orca_dir=$home/orca
orca_speech=$orca_dir/speech.txt
orca_debug=$orca_dir/debug.txt
orca_marked=0

# Orca's own launcher writes its debug log block-buffered (a wait would stall on the last lines)
# and refuses to start beside any other Orca of the same user, which a second check running at
# the same time would be. This starts its main loop directly: its speech module's log goes,
# a line at a time, to the speech file; its debug log, line-buffered, beside it, for a failure.
start_orca() {
  mkdir -p "$orca_dir/settings"
  : >"$orca_speech"
  # The wait below reads this log: an earlier Orca's would pass it at once, and the application,
  # started while this one still starts, would be presented twice (once as Orca finds its window
  # active, once as it handles the activation it queued meanwhile).
  : >"$orca_debug"
  # No speech server is wanted, only what Orca would send it: the spawn of one is refused at
  # once, so none outlives the check.
  SPEECHD_CMD=/bin/false /usr/bin/python3 - "$orca_speech" "$orca_debug" "$orca_dir/settings" \
    >"$orca_dir/stdout" 2>&1 <<'EOF' &
import logging, sys
speech, debug_file, settings = sys.argv[1:4]
sys.prefix = '/usr'
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(debug_file, 'w', buffering=1)
handler = logging.FileHandler(speech)
handler.setFormatter(logging.Formatter('%(message)s'))
logging.getLogger('speech').addHandler(handler)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(settings, {'enableBraille': False})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
EOF
  orca_pid=$!
  local deadline=$((SECONDS + 30))
  until grep -q "ORCA: Starting ATSPI registry" "$orca_debug" 2>/dev/null; do
    if [[ $SECONDS -ge $deadline ]] || ! kill -0 "$orca_pid" 2>/dev/null; then
      echo "FAIL: Orca did not start"
      cat "$orca_dir/stdout"
      exit 1
    fi
    sleep 0.2
  done
}

stop_orca() {
  [[ -n "$orca_pid" ]] || return 0
  kill "$orca_pid" 2>/dev/null
  for _ in $(seq 1 40); do
    kill -0 "$orca_pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -KILL "$orca_pid" 2>/dev/null
  wait "$orca_pid" 2>/dev/null
  orca_pid=""
}

wait_orca_knows() {  # application name
  local deadline=$((SECONDS + 30))
  # The index the application takes among the desktop's children depends on who joined first.
  until grep -qE "object:children-changed:add for \[desktop frame \| main\] in None \([0-9]+, 0, \[application \| $1\]\)" \
      "$orca_debug"; do
    [[ $SECONDS -ge $deadline ]] && { echo "FAIL: Orca never met $1"; failures=$((failures + 1)); return; }
    sleep 0.2
  done
  # An Orca that starts beside an active window takes the bare window as its focus, and the key
  # echo of such an Orca, late on a loaded machine, adopts unspoken a focus the key has just moved.
  expect "Orca listened before $1's window was active" 0 "$(grep -c "(reason=Launching.)" "$orca_debug")"
}

# The texts Orca spoke, one a line ("SPEECH OUTPUT: 'Velmo frame.'" reads "Velmo frame."). A text
# of several lines (a mail's paragraphs) is logged over several lines and read as one, its lines
# joined by a space and its blank lines dropped.
spoken_texts() {
  awk -v q="'" '
    index($0, "SPEECH OUTPUT: " q) == 1 { text = substr($0, 17); open = 1 }
    !open { next }
    index($0, "SPEECH OUTPUT: " q) != 1 && $0 != "" { text = text (text == "" ? "" : " ") $0 }
    $0 ~ (q "( voice=.*)?$") { sub(q "( voice=.*)?$", "", text); print text; open = 0 }
  ' "$orca_speech"
}
orca_mark() { orca_marked=$(spoken_texts | wc -l); }
spoken_since_mark() { spoken_texts | tail -n +$((orca_marked + 1)); }
wait_spoken() {  # text, seconds
  local deadline=$((SECONDS + ${2:-20}))
  while :; do
    spoken_since_mark | grep -qF -- "$1" && { echo spoken; return; }
    [[ $SECONDS -ge $deadline ]] && { echo silent; return; }
    sleep 0.2
  done
}

# A first-run card: the digits pressed on it, then Return, and the next card, named by its title, is
# heard as a dialog.
card() {  # title of the next card, digits pressed on this one...
  local title=$1
  shift
  for digit in "$@"; do xdotool key "$digit"; done
  orca_mark
  xdotool key Return
  expect "Enter reaches \"$title\", which is named" spoken "$(wait_spoken "$title dialog")"
}
