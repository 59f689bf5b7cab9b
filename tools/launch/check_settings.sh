#!/usr/bin/env bash
# The settings screen of the real application with a real Google sign-in against loopback
# stand-ins: a private gnome-keyring on the session bus, the fake Google and Gmail of
# fake_sign_in_services (their addresses in the environment) and the browser stand-in xdg-open
# first on PATH. Driven by xdotool, read over the accessibility bus:
#   Ctrl+, shows "Settings" on Accounts; "Add account" signs in through one consent and lists
#   ann@example.com "Up to date", whose mail is in the list after "Back" once Enter has ended the
#   review of its Gmail labels on the labels card;
#   a quit leaves the database's log empty, and a restart keeps the row and asks no consent;
#   Google revoking the grant shows "Needs you to sign in again" with "Sign in", which mends it
#   through one more consent;
#   "Remove ann@example.com" opens its tray, whose Cancel, reached by Tab, takes Return and removes
#   nothing; "Remove ann@example.com", "Remove account" in its tray: "No account is connected.", and neither
#   the keyring nor mail.sqlite holds anything of it; after a quit no file of the data folder holds
#   a phrase of its mail, and the database (with its log) and the attachments are the user's alone
#   under umask 022;
#   without a client ID "Add account" is off and the line under it names VELMO_OAUTH_CLIENT_ID and
#   velmo.conf.
# Usage: run_under_xvfb dbus-run-session -- check_settings.sh path/to/velmo path/to/fake_sign_in_services
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/settings_check.sh"
source "$here/walk_steps.sh"
services=$2
# The usual umask, under which the mail's files must still be the user's alone.
umask 022
client=4242-loopback.apps.googleusercontent.com

coproc SERVICES { "$services" "$client" 2>"$home/services.txt"; }
while read -r line <&"${SERVICES[0]}"; do
  [[ "$line" == ready ]] && break
  export "${line?}"
done
ask() { echo "$1" >&"${SERVICES[1]}"; local answer; read -r answer <&"${SERVICES[0]}"; echo "$answer"; }
export PATH="$VELMO_FAKE_BROWSER_FOLDER:$PATH" VELMO_FAKE_BROWSER_LOG=$home/browser.txt
export VELMO_OAUTH_CLIENT_ID=$client

# Clicks the node once it shows; a failure when it never does.
press() {
  local at
  at=$(wait_output 80 extents_of "$1" "$2")
  if [[ -z "$at" ]]; then
    expect "a $1 \"$2\" to press" shown none
    return 1
  fi
  click_at "$at"
}
# "shown" once a node has this name and description, "none" after 20 s.
row_with() { names_tree | awk -F'\t' -v name="$1" -v about="$2" '$3 == name && $4 == about { found = 1 } END { print found ? "shown" : "none" }'; }
open_settings() {
  show_settings
  expect "on Accounts" shown "$(wait_for shown named "The mailboxes Velmo reads. A short name tells them apart in All.")"
}
database=$XDG_DATA_HOME/velmo/mail.sqlite
rows_of() { sqlite3 "$database" "SELECT count(*) FROM account WHERE email = 'ann@example.com'" 2>/dev/null || echo 0; }

start_velmo --window-size=1280x800
open_settings
press "push button" "Add account"
expect "the added account is up to date" shown "$(wait_for shown row_with ann@example.com "Up to date")"
expect "after one consent" 1 "$(ask consents)"
account_id=$(sqlite3 "$database" "SELECT id FROM account WHERE email = 'ann@example.com'" 2>/dev/null)
keyring_items() { secret-tool search --all account "$account_id" 2>/dev/null | grep -c . || true; }
expect "the tokens are in the keyring" yes "$([[ -n "$account_id" && "$(keyring_items)" -gt 0 ]] && echo yes || echo no)"
press "push button" "Back to mail"
# The account's own Gmail labels wait for their review: the card covers the mail until then.
end_labels_review
mail() { "$reader" places "$pid" Threads 20 | grep -c "Lunch on Friday"; }
expect "its mail is in the list" yes "$([[ "$(wait_output 80 mail)" -ge 1 ]] && echo yes || echo no)"

stop_velmo
log_size() { stat -c %s "$database-wal" 2>/dev/null || echo 0; }
expect "a quit empties the database's log into it" 0 "$(log_size)"
start_velmo --window-size=1280x800
open_settings
expect "a restart keeps the row" shown "$(wait_for shown row_with ann@example.com "Up to date")"
expect "and asks no consent" 1 "$(ask consents)"

expect "Google revokes the grant" revoked "$(ask "revoke ann@example.com")"
stop_velmo
start_velmo --window-size=1280x800
open_settings
expect "the account needs a sign-in" shown "$(wait_for shown row_with ann@example.com "Needs you to sign in again")"
press "push button" "Sign in"
expect "Sign in mends it" shown "$(wait_for shown row_with ann@example.com "Up to date")"
expect "through one more consent" 2 "$(ask consents)"

# From the keyboard the removal tray's Cancel takes Return, and nothing is removed.
press "push button" "Remove ann@example.com"
expect "the remove tray asks" shown "$(wait_for shown removal_tray_asks)"
expect "Tab reaches the tray's Cancel" reached "$(until_holder Tab $'push button\tCancel' 4)"
xdotool key Return
expect "Return on Cancel closes the tray" none "$(wait_for none removal_tray_asks)"
expect "and keeps the account" 1 "$(rows_of)"
remove_ann
expect "the keyring holds nothing of it" 0 "$(keyring_items)"
expect "mail.sqlite holds no row of it" 0 "$(rows_of)"
stop_velmo
# Its subjects, bodies, correspondents and attachment, searched for in every file byte for byte.
data=$XDG_DATA_HOME/velmo
phrases_left() {
  grep -rlaF -e "Lunch on Friday" -e "by the river" -e "Floor plan draft" -e "comments welcome" -e "March invoice" \
    -e "bea@example.org" -e "cal@example.net" -e "kitchen, hall" "$data" | sed "s|^$data/||" | sort | tr '\n' ' '
}
expect "no file of the data folder holds a phrase of its mail" "" "$(phrases_left)"
open_to_others() {
  find "$data" -maxdepth 1 \( -type f -name 'mail.sqlite*' ! -perm 600 \) -o \( -name attachments ! -perm 700 \) |
    sed "s|^$data/||" | sort | tr '\n' ' '
}
expect "the database and the attachments are the user's alone" "" "$(open_to_others)"

# Without a client ID nothing can sign in, and the line says where one goes.
unset VELMO_OAUTH_CLIENT_ID
start_velmo --window-size=1280x800
open_settings
states=$("$reader" states "$pid" "push button" "Add account" 20)
expect "Add account is off" no "$([[ " $states " == *" sensitive "* ]] && echo yes || echo no)"
explanation=$(names_tree | awk -F'\t' '$2 == "label" && index($3, "VELMO_OAUTH_CLIENT_ID") && index($3, "velmo.conf") { print "named"; exit }')
expect "the line names VELMO_OAUTH_CLIENT_ID and velmo.conf" named "$explanation"
stop_velmo
finish
