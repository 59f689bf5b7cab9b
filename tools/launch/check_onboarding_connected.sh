#!/usr/bin/env bash
# The first run with an account connected over the loopback Google and Gmail of
# fake_sign_in_services (tools/launch/endtoend_session.sh), whose mailbox holds a label with mail
# of the last day, "Harbor works": Escape skips the film, Enter leaves the welcome card and signs in
# on the account card; digits and Enter pass the questions and choices. On the structure step the
# Gmail labels card asks for the review first, and its Back puts the review off and goes back a
# card; on again, the structure card offers Work and Clients and, among its further spaces, the
# label with recent mail, which a click ticks. Enter uses the three spaces, Escape skips the tour
# and Enter leaves the done moment: the label is then a space of the accounts' store, and the
# second start, once Enter has ended the review it asks for again, shows it in the sidebar.
# Usage: run_under_xvfb dbus-run-session -- check_onboarding_connected.sh path/to/velmo path/to/fake_sign_in_services
set -uo pipefail
source "$(dirname "$0")/endtoend_session.sh"
source "$here/first_run_steps.sh"

label="Harbor works"
expect "the fake mailbox has a label with recent mail" "labelled Label_recent-1" "$(ask "recent $label")"
# "shown" once a node's name starts with the text.
named_from() { names_tree | awk -F'\t' -v name="$1" 'index($3, name) == 1 { found = 1 } END { print found ? "shown" : "none" }'; }
# The states of the structure card's row whose name starts with the text, "none" without it.
row_states() {
  local name
  name=$(names_tree | awk -F'\t' -v name="$1" '$2 == "push button" && index($3, name) == 1 { print $3; exit }')
  [[ -n "$name" ]] && states_of "push button" "$name" || echo none
}
row_checked() { [[ " $(row_states "$1") " == *" checked "* ]] && echo checked || echo no; }
in_sidebar() { sidebar_spaces | grep -qxF -- "$1" && echo listed || echo missing; }

start_first_run "film may end"
answer "Add your first account"
expect "the account card offers the sign-in" shown "$(wait_for shown shown_as "push button" "Sign in with Google")"
press_key Return
expect "the card reads Connected with the address" shown "$(wait_long shown 160 row_with Connected ann@example.com)"
read_texts "account card, connected"
answer "What do you use mail for?"
answer "How many addresses do you read?" 1 2
answer "What do you do with your inbox today?" 1
answer "What fills it most?" 1
answer "Which mail app are you coming from?" 4
answer "Keyboard or pointer?" 6
answer "Pictures from senders" 1
answer "Notifications"
answer "Writing help"
press_key Return
expect "the labels card asks for the review first" shown "$(wait_long shown 160 labels_card)"
read_texts "labels card"
press "push button" Back
expect "Back leaves the labels card" none "$(wait_for none labels_card)"
expect "and goes back a card" shown "$(wait_for shown shown_as heading "Writing help")"
press_key Return
expect "on to the structure card" shown "$(wait_for shown shown_as heading "Your spaces")"
expect "the put-off review shows no labels card" none "$(labels_card)"
expect "the structure card offers Work" checked "$(wait_for checked row_checked "Work. ")"
expect "and Clients" checked "$(wait_for checked row_checked "Clients. ")"
expect "and offers the label with recent mail" no "$(wait_for no row_checked "$label. ")"
label_row=$(names_tree | awk -F'\t' -v name="$label. " '$2 == "push button" && index($3, name) == 1 { print $3; exit }')
press "push button" "$label_row"
expect "a click ticks it" checked "$(wait_for checked row_checked "$label. ")"
expect "its primary button uses the three" shown "$(wait_for shown shown_as "push button" "Use 3 spaces")"
press_key Return
expect "the tour starts" shown "$(wait_for shown named_from "Move through your mail")"
press_key Escape
expect "Escape skips the tour to the done moment" none "$(wait_for none named_from "Move through your mail")"
press_key Return
expect "the done moment's Enter shows the inbox" list "$(wait_for list threads_role)"
spaces_named() { sql "SELECT count(*) FROM space WHERE name = '$1'"; }
expect "the label is a space of the accounts' store" 1 "$(wait_for 1 spaces_named "$label")"
expect "beside Work" 1 "$(spaces_named Work)"
expect "and Clients" 1 "$(spaces_named Clients)"
expect "the space follows the label" 1 \
  "$(sql "SELECT count(*) FROM space JOIN space_rule ON space_rule.space_id = space.id WHERE space.name = '$label'")"
stop_velmo

start_velmo --window-size=1280x800 --intro-sound=off
# The review put off on the first run is asked for again.
end_labels_review
expect "then the second start shows the inbox" list "$(wait_for list threads_role)"
expect "its sidebar lists the label's space" listed "$(wait_for listed in_sidebar "$label")"
expect "and the planned spaces" listed "$(wait_for listed in_sidebar Clients)"
stop_velmo
finish
