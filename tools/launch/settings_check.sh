# Sourced after window_check.sh by the checks of the settings window: a private login keyring,
# and the settings opened by Ctrl+, as a person would.

# A login keyring made with a password starts unlocked; an empty one would ask through a prompt.
mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
export XDG_RUNTIME_DIR=$home/runtime
printf %s velmo-test | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null ||
  { echo "FAIL: no keyring"; exit 1; }

# "shown" once a node has this name, "none" after 20 s.
named() { names_tree | awk -F'\t' -v name="$1" '$3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# The Gmail labels card, which covers the mail while an account's labels await their review.
labels_card() { names_tree | awk -F'\t' '$2 == "dialog" && $3 == "Your Gmail labels" { found = 1 } END { print found ? "shown" : "none" }'; }
# Enter ends the review the card asks for, which the store keeps, so later starts show no card.
end_labels_review() {
  expect "the labels card asks for the review" shown "$(wait_for shown labels_card)"
  xdotool key Return
  expect "Enter ends the review" none "$(wait_for none labels_card)"
}
settings_panel() { names_tree | awk -F'\t' '$2 == "panel" && $3 == "Settings" { found = 1 } END { print found ? "shown" : "none" }'; }
# Ctrl+, again until the settings show: the first press may come before the session has started.
show_settings() {
  local shown=none
  timeout 10 xdotool windowfocus --sync "$window"
  for _ in 1 2 3 4 5 6; do
    xdotool key ctrl+comma
    for _ in $(seq 1 12); do
      shown=$(settings_panel)
      [[ "$shown" == shown ]] && break 2
      sleep 0.25
    done
  done
  expect "Ctrl+, shows the settings" shown "$shown"
}
# Opens the settings and shows each of their sections in turn, calling the reading with
# "settings, <section>" once its heading shows. Needs role_named and press (window_check.sh).
read_each_settings_section() {  # reading
  local sections section
  show_settings
  sections=$("$reader" places "$pid" Sections 20 | awk -F'\t' '$1 == "push button" { print $2 }')
  expect "the settings list their sections" yes "$([[ $(grep -c . <<<"$sections") -ge 9 ]] && echo yes || echo no)"
  while IFS= read -r section; do
    [[ -n "$section" ]] || continue
    press "push button" "$section"
    expect "the settings show $section" shown "$(wait_for shown role_named heading "$section")"
    "$1" "settings, $section"
  done <<<"$sections"
}
# With Settings ▸ Accounts shown: "Remove ann@example.com", whose tray says what the removal keeps
# (the to-dos stay, mail on its way out goes first), and "Remove account", until no account is
# left. Needs press (the caller's).
remove_ann() {
  press "push button" "Remove ann@example.com"
  expect "the remove tray asks" shown "$(wait_for shown removal_tray_asks)"
  press "push button" "Remove account"
  expect "no account is left" shown "$(wait_for shown named "No account is connected.")"
}
removal_tray_asks() {
  names_tree | awk -F'\t' 'index($3, "Remove this account?") == 1 && index($3, "ann@example.com, its mail and its drafts leave this computer; its to-dos stay. Mail on its way out is sent first") { found = 1 } END { print found ? "shown" : "none" }'
}
