#!/usr/bin/env bash
# An account removed while a mail of it is in its undo time, end to end over the loopback Google
# and Gmail (tools/launch/endtoend_session.sh), under umask 022:
#   the data folder and every folder under its attachments are the user's alone (0700) while
#   the account is signed in;
#   C, a mail written and sent by Ctrl+Return, and while its button counts down Ctrl+, and
#   "Remove ann@example.com", whose tray says the to-dos stay and mail on its way goes first,
#   "Remove account": the mail reaches Gmail once, as written, and the store keeps no draft or
#   queued send of it;
#   Ctrl+Q a moment after the removal ends the run.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_removal.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"
umask 022

lunch="Lunch on Friday?"
add_account "$lunch" "Floor plan draft"
timeout 10 xdotool windowfocus --sync "$window"

data=$XDG_DATA_HOME/velmo
# The folders of the data folder others may enter or read, the data folder itself among them.
open_folders() {
  find "$data" -path "$data/speech" -prune -o -type d -perm /077 -print | sed "s|^$data|.|" | sort | tr '\n' ' '
}
# A click on an opened mail's file chip downloads it into a folder under attachments/; Escape
# closes its preview.
open_thread "Floor plan draft"
chip_name() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /, Not downloaded$/ { print $3; exit }'; }
press "push button" "$(wait_output 80 chip_name)"
attachment_folders() { find "$data/attachments" -mindepth 1 -type d | grep -c .; }
expect "the opened mail's files have folders" yes "$([[ $(wait_long 1 80 attachment_folders) -ge 1 ]] && echo yes || echo no)"
xdotool key Escape
expect "no folder of the data folder is open to others" "" "$(open_folders)"

mails=$home/sent
mkdir -p "$mails"
sent_count() { ask "sent $mails"; }
send_counting() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print "counting"; exit }'; }
subject="Plants for the balcony"
text="Three pots of basil, please."
write_mail "$subject" "$text"
xdotool key ctrl+Return
expect "the send counts down" counting "$(wait_for counting send_counting)"

show_settings
expect "on Accounts" shown "$(wait_for shown named "The mailboxes Velmo reads. A short name tells them apart in All.")"
remove_ann
expect "the mail in its undo time reached Gmail" 1 "$(wait_long 1 80 sent_count)"
sent_text() { /usr/bin/python3 "$here/read_sent_mail.py" "$mails/1.eml" | awk -F'\t' '$1 == "subject" { sub(/^[^\t]*\t/, ""); print }'; }
expect "as it was written" "$subject" "$(sent_text)"
expect "the store keeps no send of it" 0 "$(sql "SELECT count(*) FROM pending_action WHERE kind = 'send'")"
expect "nor a draft" 0 "$(sql "SELECT count(*) FROM draft")"

# At once: the keys after the removal went nowhere for as long as 30 s were watched.
xdotool key ctrl+q
wait_for_exit "Ctrl+Q after the removal ends the run"
expect "no folder of the data folder is open to others after the run" "" "$(open_folders)"
expect "no mail reached Gmail twice" 1 "$(sent_count)"
finish
