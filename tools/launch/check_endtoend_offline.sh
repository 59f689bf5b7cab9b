#!/usr/bin/env bash
# Offline and back, end to end: the real application over the loopback Google and Gmail of
# fake_sign_in_services (tools/launch/endtoend_session.sh), in a network of its own
# (tools/launch/own_network.sh) whose way out the check pulls and puts back. After the account is
# added through Settings and its mail synced, Gmail stops answering and the network goes away: the
# window says it is offline; a thread archived, one trashed, one marked unread (Gmail's UNREAD
# label) and a new mail sent meanwhile are kept in the store and nothing reaches Gmail. Gmail is
# then told to refuse the next archive with a 429 and the next trash with a 500; it answers again
# and the network comes back: the window is online again, and every action and the mail reach
# Gmail once, the two refused ones retried, with no change carried out twice.
# Usage: own_network.sh run_under_xvfb dbus-run-session -- check_endtoend_offline.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"
network="$here/own_network.sh"
[[ "${VELMO_OWN_NETWORK:-}" == 1 ]] || { echo "FAIL: run me through own_network.sh"; exit 1; }

lunch="Lunch on Friday?"
plan="Floor plan draft"
invoice="Invoice 2025-03"
add_account "$lunch" "$plan" "$invoice"
timeout 10 xdotool windowfocus --sync "$window"

queued() { sql "SELECT count(*) FROM pending_action WHERE state = 'queued'"; }
offline_line="Offline. Showing saved mail."

expect "the window is online at first" none "$(named "$offline_line")"
before=$(ask "changes $home/changes.txt")
at_gmail_before="$(fake_has m4 INBOX) $(fake_has m1 TRASH) $(fake_has m3 UNREAD)"

# Gmail goes away, then the network.
expect "Gmail stops answering" stopped "$(ask stop)"
"$network" down
expect "the window says it is offline" shown "$(wait_long shown 160 named "$offline_line")"

# A new mail to two people with a subject and body beyond ASCII, sent while offline: once its undo
# time is over it waits for the network. The threads below are archived, trashed and marked unread
# while that time runs.
headings() { names_tree | awk -F'\t' '$2 == "heading" && $3 == "New mail" { n++ } END { print n + 0 }'; }
xdotool key c
expect "c opens a new mail" 1 "$(wait_for 1 headings)"
expect "with the keyboard in To" held "$(wait_state text To focused)"
xdotool type --delay 40 'Lee Park <lee@example.org>, bo@example.org, '
xdotool key Return
expect "Return goes on to the subject" held "$(wait_state text Subject focused)"
subject="Grüße, offline"
xdotool type --delay 40 "$subject"
xdotool key Return
expect "and Return to the message" held "$(wait_state text Message focused)"
body="Café tomorrow, written on the train."
xdotool type --delay 40 "$body"
xdotool key ctrl+Return
# Archive, trash and mark unread while offline: each leaves the list and the inbox in the store at
# once, and is kept there for later.
open_thread "$invoice"
xdotool key a
expect "Archive takes \"$invoice\" out of the inbox in the store" 0 "$(wait_for 0 in_inbox t3)"
expect "and out of the list" 0 "$(wait_for 0 rows_with "$invoice")"
open_thread "$lunch"
xdotool key Delete
expect "Trash takes \"$lunch\" out of the inbox in the store" 0 "$(wait_for 0 in_inbox t1)"
expect "and out of the list" 0 "$(wait_for 0 rows_with "$lunch")"
open_thread "$plan"
expect "opening \"$plan\" reads it in the store" 0 "$(wait_for 0 unread_in_store t2)"
xdotool key u
expect "U marks it unread in the store" 1 "$(wait_for 1 unread_in_store t2)"

# The outgoing line: its text, then the mail's subject.
waiting() { names_tree | awk -F'\t' -v line="Sends when you are back online." -v subject="$subject" '
  index($3, line) == 1 && index($3, subject) { found = 1 } END { print found ? "shown" : "none" }'; }
expect "after its undo time the mail waits for the network" shown "$(wait_long shown 160 waiting)"
expect "the store keeps the three actions and the mail" yes "$([[ $(queued) -ge 4 ]] && echo yes || echo "no ($(queued))")"
expect "nothing reached Gmail while offline" "$before" "$(ask "changes $home/changes.txt")"
expect "and Gmail still holds the threads as they were" "$at_gmail_before" \
  "$(fake_has m4 INBOX) $(fake_has m1 TRASH) $(fake_has m3 UNREAD)"

# Gmail refuses the first archive with a 429 and the first trash with a 500, answers again, and
# the network comes back.
archive_path=/gmail/v1/users/me/threads/t3/modify
trash_path=/gmail/v1/users/me/threads/t1/trash
expect "Gmail will refuse the next archive" failing "$(ask "fail 429 1 $archive_path")"
expect "and the next trash" failing "$(ask "fail 500 1 $trash_path")"
expect "Gmail answers again" answering "$(ask start)"
"$network" up
expect "the window is online again" none "$(wait_long none 160 named "$offline_line")"
expect "the archive reaches Gmail" no "$(wait_long no 240 fake_has m4 INBOX)"
expect "the trash reaches Gmail" yes "$(wait_long yes 240 fake_has m1 TRASH)"
expect "the unread mark reaches Gmail" yes "$(wait_long yes 240 fake_has m3 UNREAD)"
expect "the mail reaches Gmail" 1 "$(wait_long 1 240 sends)"
expect "the store has nothing left to send" 0 "$(wait_long 0 240 queued)"
expect "the store keeps the threads out of the inbox" "0 0" "$(in_inbox t3) $(in_inbox t1)"
expect "the waiting line is gone" none "$(wait_for none waiting)"

# The mail as Gmail received it, read by Python's email package.
ask "changes $home/changes.txt" >/dev/null
sent=$(grep -F "messages/send" "$home/changes.txt" | head -1)
read_back() {
  /usr/bin/python3 - "$1" <<'PY'
import base64, email, email.policy, json, sys
line = sys.argv[1]
body = line[line.index("{"):] if "{" in line else ""
raw = json.loads(body)["raw"] if body else ""
message = email.message_from_bytes(base64.urlsafe_b64decode(raw + "=" * (-len(raw) % 4)), policy=email.policy.default)
print("; ".join(address.addr_spec for address in message["To"].addresses))
print(message["Subject"])
print(message.get_body(("plain",)).get_content().rstrip())
PY
}
expect "Gmail received the mail as typed" "lee@example.org; bo@example.org
$subject
$body" "$(read_back "$sent" 2>&1)"

# Each refused change was asked once more and carried out once: the lines that came twice are
# one on each refused path, and nothing came thrice.
ask "changes $home/changes.txt" >/dev/null
twice=$(sort "$home/changes.txt" | uniq -c | awk '$1 > 1 { $1 = $1 "x"; print }')
refused_twice() { grep -F " POST $1" <<<"$twice" | grep -c '^2x '; }
expect "the 429 and the 500 were each asked again once" "1 1" "$(refused_twice "$archive_path") $(refused_twice "$trash_path")"
expect "no other change reached Gmail twice" "" "$(grep -vF -e " POST $archive_path" -e " POST $trash_path" <<<"$twice")"
stop_velmo
finish
