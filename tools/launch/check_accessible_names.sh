#!/usr/bin/env bash
# Every control a screen reader meets has a name a person would say, and no two controls of one
# window share a role and a name. Each window and state is read over the accessibility bus
# (`accessible_reader audit`), which lists every shown control, by role or because it takes the
# keyboard, whose name is empty or the toolkit's class name, and every role and name met twice in
# one window. Three runs cover them:
#   the first run on a fresh profile, walked by check_onboarding_firstrun.sh with a reading at each
#   card and each step of the tour;
#   the practice mailbox: the main window with its list, sidebar and an open thread, a reply and a
#   forward, a new mail, the search with its suggestions, the command palette, the quick switch,
#   Today, To-dos with the new to-do tray, a to-do's pane and its note, every settings section and
#   a space's icon tray; a mail shown as a web page (the practice newsletter);
#   the practice mailbox in full: Settings ▸ Accounts with each account's Gmail labels;
#   a fake account's label merge tray, whose scroll bars never show (every shown scroller's
#   hidden bars are counted, in every view);
#   a fake account whose labels await their review: the Gmail labels card.
# Usage: run_under_xvfb dbus-run-session -- check_accessible_names.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
readings=$home/audit
mkdir -p "$readings"
# Each reading leaves its problems in a file named by the view, for the report at the end.
audit_view() {  # view
  "$reader" audit "$pid" 20 >"$readings/$1.txt" || expect "the $1 is read" read failed
}
focused_is() {  # role, name
  [[ " $(states_of "$1" "$2") " == *" focused "* ]] && echo yes || echo no
}

# The first run, walked by its own check with an audit at each step; its session bus is its own.
first_run=$home/first-run
mkdir -p "$first_run"
first_run_audit=$first_run dbus-run-session --config-file="$here/../xvfb/session-bus.conf" -- \
  "$here/check_onboarding_firstrun.sh" "$velmo" >"$first_run.log" 2>&1
expect "check_onboarding_firstrun.sh walks the first run to its end" 0 "$?"
grep -a -E '^FAIL' "$first_run.log"
for step in "account card" "What do you use mail for?" "structure card" done; do
  expect "the first run's \"$step\" is read" read \
    "$(compgen -G "$first_run/[0-9][0-9] $step.txt" >/dev/null && echo read || echo none)"
done
for file in "$first_run"/*.txt; do
  [[ -e "$file" ]] && mv "$file" "$readings/first run, $(basename "$file" | cut -c4-)"
done

source "$here/settings_check.sh"
start_velmo --window-size=1280x800 --scenario=small
timeout 10 xdotool windowfocus --sync "$window"
expect "the list shows threads" yes "$([[ $(wait_count "list item" ", " 4) -ge 4 ]] && echo yes || echo no)"
audit_view "main window"
# A date header is no control: inside rows that take the keyboard it offers nothing to press. The
# sidebar's "Today" comes first in the tree, so the other headers stand for the list's.
date_headers=$(tree | awk -F'\t' '$2 == "label" && ($3 == "Yesterday" || $3 == "This week" || $3 == "Earlier") { print $3 }' | sort -u)
expect "the list shows a date header" yes "$([[ -n "$date_headers" ]] && echo yes || echo no)"
while IFS= read -r header; do
  [[ -n "$header" ]] || continue
  expect "the date header \"$header\" offers nothing to press" none "$("$reader" action "$pid" label "$header" label-row.press 20)"
done <<<"$date_headers"

expect "J selects a thread" shown "$(press_until panel "Actions for the selected thread" j)"
thread_open() { role_named panel "No thread open" | sed 's/shown/none/; t; s/none/open/'; }
xdotool key Return
expect "Return opens it" open "$(wait_for open thread_open)"
audit_view "open thread"
expect "R opens the reply" shown "$(press_until panel "Reply" r)"
audit_view "reply"
expect "Escape closes the reply" none "$(escape_until_gone panel "Reply")"
expect "F opens the forward" shown "$(press_until panel "Forward" f)"
audit_view "forward"
expect "Escape closes the forward" none "$(escape_until_gone panel "Forward")"
expect "C opens the composer" shown "$(press_until heading "New mail" c)"
audit_view "composer"
expect "Escape closes the composer" none "$(escape_until_gone heading "New mail")"

xdotool key Escape
expect "/ opens the search" held "$(xdotool key slash; wait_state text "Search all mail" focused)"
xdotool type --delay 60 "from:"
expect "from: shows the suggestions" shown "$(wait_for shown role_named panel "Suggestions")"
audit_view "search suggestions"
xdotool key Escape Escape

expect "Ctrl+K opens the palette" shown "$(press_until dialog "Command palette" ctrl+k)"
audit_view "command palette"
expect "Escape closes the palette" none "$(escape_until_gone dialog "Command palette")"

xdotool keydown ctrl key Tab key Tab
expect "Ctrl+Tab shows the quick switch" shown "$(wait_for shown role_named dialog "Switch account")"
audit_view "quick switch"
xdotool key Escape keyup ctrl

press "push button" "Today"
expect "Today shows its list" shown "$(wait_for shown role_named heading "Today")"
audit_view "Today"
press "push button" "To-dos"
expect "To-dos shows its list" shown "$(wait_for shown role_named heading "To-dos")"
expect "T opens the new to-do tray" shown "$(press_until dialog "New to-do" t)"
audit_view "new to-do tray"
xdotool type --delay 40 "Call Bob"
xdotool key Return
expect "Return makes the to-do" shown "$(wait_for shown role_named "push button" "To-do, Call Bob, open")"
audit_view "To-dos"
xdotool key Return
expect "Return opens its pane" shown "$(wait_for shown role_named text "Title")"
audit_view "to-do pane"
press text "Add a note"
expect "a click puts the keyboard in the note" yes "$(wait_for yes focused_is text "Add a note")"
audit_view "to-do note"
xdotool key Escape Escape

read_each_settings_section audit_view
# A space's icon tray (Settings ▸ Spaces, the space's icon): each icon and colour is named, inside
# its button too, and one colour is told as the chosen one.
press "push button" "Spaces"
expect "the settings show Spaces" shown "$(wait_for shown role_named heading "Spaces")"
press "push button" "Icon of Work: mailbox. Change icon"
expect "the icon opens its tray" shown "$(wait_for shown role_named panel "Icon colour")"
audit_view "space icon tray"
chosen=$(for colour in None Rose Mocha Ochre Olive Sage Slate Plum Graphite; do
  [[ " $(states_of "push button" "$colour") " == *" selected "* ]] && echo "$colour"
done)
expect "one colour is told as chosen" 1 "$(grep -c . <<<"$chosen")"
xdotool key Escape
stop_velmo

# A mail shown as a web page: the page is named as a reader meets it.
start_velmo --window-size=1280x800 --thread=newsletter
timeout 10 xdotool windowfocus --sync "$window"
page_shown() { tree | awk -F'\t' '$2 == "document text" && $5 != "none" { found = 1 } END { print found ? "shown" : "none" }'; }
expect "the newsletter's page shows" shown "$(wait_for shown page_shown)"
audit_view "newsletter page"
stop_velmo

# The practice mailbox in full: every account of Settings ▸ Accounts with its Gmail labels and
# their Check button.
start_velmo --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
show_settings
press "push button" "Accounts"
expect "the accounts show their labels" yes \
  "$([[ $(wait_count "push button" "^Check" 10) -ge 10 ]] && echo yes || echo no)"
audit_view "settings, Accounts with their labels"
stop_velmo

# A label's merge tray, whose list of labels to merge into is short enough that its scroll bars
# never show: they are counted all the same. A click gives [News]'s row the keyboard, and M opens
# the tray on it.
start_velmo --fake-account="one filtered" --settings=accounts --window-size=1280x800
timeout 10 xdotool windowfocus --sync "$window"
news=$(wait_output 160 extents_of label "[News]")
expect "the account's labels are listed" yes "$([[ -n "$news" ]] && echo yes || echo no)"
click_at "$news"
xdotool key m
expect "M on its row opens the merge tray" shown "$(wait_for shown role_named dialog "Merge [News] into")"
audit_view "merge tray"
stop_velmo

start_velmo --fake-account="one filtered" --window-size=1280x800
expect "the labels card shows" shown "$(wait_long shown 120 labels_card)"
audit_view "labels card"
stop_velmo

found=$(for file in "$readings"/*.txt; do
  [[ -s "$file" ]] && sed "s|^|$(basename "$file" .txt): |" "$file"
done)
# Known faults not mended yet are listed by their line without its last field (extents or a count).
known="$here/../../testdata/accessible-names/known-findings.txt"
tolerated=$(awk -F'\t' 'NR == FNR { if ($0 !~ /^#/) known[$0] = 1; next }
  { key = $1; for (i = 2; i < NF; i++) key = key FS $i; if (!(key in known)) print }' OFS='\t' "$known" - <<<"$found")
expect "every control of every view is named and told apart, but for the known findings" "" "$tolerated"
echo "views read: $(ls "$readings" | grep -c .); unnamed: $(grep -c $'\tunnamed\t\|: unnamed' <<<"$found"); duplicated: $(grep -c ': duplicate' <<<"$found")"
finish
