# Sourced by the first-run checks after window_check.sh: the cards read and passed as a person
# does, by heading and key, and the practice or account mail the first run leaves in the window.
# With `first_run_texts` naming a folder, each step of the first run leaves there every text the
# window says at it (accessible_reader texts), one file a step in order, for check_platform_words.sh.
# With `first_run_audit` naming a folder, each step leaves there the controls a screen reader
# cannot tell apart (accessible_reader audit), for check_accessible_names.sh, in the same way.
# Without either nothing is read, so the first-run checks pay nothing for it.
read_texts() {  # step
  local folder mode
  for mode in texts audit; do
    [[ $mode == texts ]] && folder=${first_run_texts:-} || folder=${first_run_audit:-}
    [[ -n "$folder" ]] || continue
    "$reader" "$mode" "$pid" 20 >"$folder/$(printf %02d "$(find "$folder" -maxdepth 1 -type f | wc -l)") ${1//\//-}.txt" ||
      expect "the $mode of \"$1\" are read" read failed
  done
}
shown_as() { names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
press_key() { xdotool key --window "$window" "$@"; }
# Presses the digits on the card shown, then Enter, and waits for the card with that heading.
answer() {  # heading of the next card, digit...
  local next=$1
  shift
  for digit in "$@"; do press_key "$digit"; done
  press_key Return
  expect "on to \"$next\"" shown "$(wait_for shown shown_as heading "$next")"
  read_texts "$next"
}
# The space buttons of the sidebar, their names up to the first comma, one a line.
sidebar_spaces() {
  "$reader" places "$pid" "Spaces and stacks" 20 | awk -F'\t' '$1 == "push button" { sub(/,.*/, "", $2); print $2 }'
}
# "list" once the thread list is heard, "none" while the first run covers it.
threads_role() { names_tree | awk -F'\t' '$3 == "Threads" { role = $2; exit } END { print (role ? role : "none") }'; }
# "film" while the film's Skip button is heard, "welcome" once the welcome card is, else "none".
film_or_welcome() {
  local reading
  reading=$(names_tree)
  awk -F'\t' '$2 == "push button" && $3 == "Skip intro" { film = 1 } $2 == "heading" && $3 == "Welcome to Velmo" { welcome = 1 }
    END { print film ? "film" : welcome ? "welcome" : "none" }' <<<"$reading"
}
# Starts the application on the first run, sees the film play and skips it by Escape to the
# welcome card. With "film may end", a film that ran out on its own before the first reading of a
# slow machine caught it is noted rather than failed: such a check is about what comes after it.
start_first_run() {
  first_run_option=--onboarding=auto
  local seen attempt opened deadline
  for attempt in 1 2; do
    start_velmo --window-size=1280x800 --intro-sound=off
    opened=$SECONDS
    timeout 10 xdotool windowfocus --sync "$window"
    # The first reading can take long on a loaded machine, while the window starts up.
    seen=none deadline=$((SECONDS + 60))
    while [[ "$seen" == none && $SECONDS -lt $deadline ]]; do
      seen=$(film_or_welcome)
      [[ "$seen" == none ]] && sleep 0.25
    done
    # The film plays twelve seconds from the window's showing: a first reading that came later
    # could not have heard it, which says the machine was slow, not that no film played. The first
    # run starts once more on a fresh profile.
    if [[ "$seen" == welcome && "${1:-}" != "film may end" && $attempt == 1 && $((SECONDS - opened)) -ge 12 ]]; then
      echo "note: the first reading came $((SECONDS - opened)) s after the window showed, past the film; starting again"
      stop_velmo
      rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
      continue
    fi
    break
  done
  if [[ "$seen" == welcome && "${1:-}" == "film may end" ]]; then
    echo "note: the film had run out before the first reading of the window"
    return
  fi
  expect "the film plays" film "$seen"
  read_texts film
  press_key Escape
  expect "Escape skips it to the welcome card" shown "$(wait_for shown shown_as heading "Welcome to Velmo")"
  read_texts welcome
}
