# Sourced after settings_check.sh by the checks that use Settings, Writing help as a person does:
# the section opened, its controls pressed where they show (scrolled into the pane first), and an
# API key typed into its field.

# The extents of the first shown node whose role matches the expression and whose name is given.
extents_of() { tree | awk -F'\t' -v role="$1" -v name="$2" '$2 ~ role && $3 == name && $5 != "none" { print $5; exit }'; }
# The section's pane ends above this line; a node below it is scrolled up into view first.
pane_bottom=780
below_pane() { local y h; IFS=, read -r _ y _ h <<<"$1"; [[ $((y + h)) -gt $pane_bottom || $y -lt 90 ]]; }
press() {
  local at
  at=$(wait_output 80 extents_of "$1" "$2")
  for _ in $(seq 1 40); do
    [[ -n "$at" ]] && below_pane "$at" || break
    local y
    IFS=, read -r _ y _ _ <<<"$at"
    xdotool mousemove 700 400
    if [[ $y -lt 90 ]]; then xdotool click 4; else xdotool click 5; fi
    sleep 0.2
    at=$(extents_of "$1" "$2")
  done
  # A kinetic scroll may still move the pane: the place is read again once it rests.
  sleep 0.5
  at=$(extents_of "$1" "$2")
  if [[ -z "$at" ]]; then
    expect "a $1 \"$2\" to press" shown none
    return 1
  fi
  click_at "$at"
}
described() { names_tree | awk -F'\t' -v about="$1" 'index($4, about) || $3 == about { found = 1 } END { print found ? "shown" : "none" }'; }
open_writing_help() {
  show_settings
  press "^label$" "Writing help"
  expect "on Writing help" shown "$(wait_for shown named "Sent from this computer to Anthropic with your own API key, only when you ask.")"
}
type_key() {
  press "^(text|password text|entry)$" "API key" || return
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
}
