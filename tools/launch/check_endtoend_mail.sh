#!/usr/bin/env bash
# Writing mail end to end over real HTTP: the real application under Xvfb on its own session bus,
# with a private keyring, against the loopback Google and Gmail of fake_sign_in_services
# (tools/launch/endtoend_session.sh). The account is added through Settings as a person would, and
# then, by keys and clicks, each read in the window (the accessibility bus), the store (the
# profile's mail.sqlite) and the mails the fake Gmail took, read back by Python's email package:
#   a new mail to two people with a file attached through the file chooser and text beyond ASCII,
#   its send undone by Ctrl+Z and sent again, reaching Gmail once, after its undo time, while
#   the reply and the forward below are written and sent in that time;
#   the new mail's copy synced back from Gmail with its text as the snippet and its file;
#   an inline reply to the lunch thread, answering its last message by In-Reply-To and References;
#   a forward of the floor plan, carrying its file, and its copy in the store listing it;
#   a mail set for later and the schedule taken back, which never reaches Gmail;
# and at the end no mail and no change reached Gmail twice.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_mail.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

# The letters beyond ASCII typed below get keys of their own (the unused F13 to F22): xdotool types
# a letter the keymap lacks through a key it remaps for the moment, and a loaded application read
# some of those keys after the map had moved on, losing the letter.
setxkbmap -print >"$home/keymap.xkb"
letters="udiaeresis ssharp odiaeresis endash adiaeresis eacute idiaeresis ntilde agrave ocircumflex"
keys="" number=13
for letter in $letters; do keys+=" key <FK$number> { [ $letter ] };"; number=$((number + 1)); done
sed -i "s|\(xkb_symbols *{ *include \"[^\"]*\"\)|\1$keys|" "$home/keymap.xkb"
xkbcomp -w 0 "$home/keymap.xkb" "$DISPLAY" || { echo "FAIL: the keymap was not loaded"; exit 1; }

lunch="Lunch on Friday?"
plan="Floor plan draft"
invoice="Invoice 2025-03"
add_account "$lunch" "$plan" "$invoice"
timeout 10 xdotool windowfocus --sync "$window"

mails=$home/sent
mkdir -p "$mails"
# How many mails Gmail took for sending; each is then in $mails/N.eml.
sent_count() { ask "sent $mails"; }
read_mail() { /usr/bin/python3 "$here/read_sent_mail.py" "$1"; }
field() { awk -F'\t' -v key="$1" '$1 == key { sub(/^[^\t]*\t/, ""); print }'; }
sha_of() { sha256sum "$1" | cut -d' ' -f1; }
panel_named() { names_tree | awk -F'\t' -v name="$1" '$2 == "panel" && $3 == name { found = 1 } END { print found ? "shown" : "none" }'; }
# "shown" while a node's name starts with the file's name and a comma (a chip: name, size, ...).
chip_named() { names_tree | awk -F'\t' -v name="$1" 'index($3, name ", ") == 1 { found = 1 } END { print found ? "shown" : "none" }'; }
focused() { wait_state text "$1" focused; }
send_button() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print $3; exit }'; }
announced() { names_tree | awk -F'\t' -v text="$1" '$2 == "status bar" && $3 == text { print $3; exit }'; }

# The new mail: C opens it with the keyboard in To; two recipients, a subject and a body beyond
# ASCII, and a file chosen in the file chooser by its path.
attachment="$home/Grundriss Kueche.bin"
head -c 3000 /dev/urandom >"$attachment"
expect "C opens a new mail" 1 "$(new_mail)"
expect "with the keyboard in To" held "$(focused To)"
type_text 'Bea Kim <bea@example.org>, cal@example.net, '
xdotool key Return
expect "Return goes on to the subject" held "$(focused Subject)"
subject="Grüße aus Köln – Pläne"
type_text "$subject"
xdotool key Return
expect "and to the message" held "$(focused Message)"
body_line="Café um zwölf? Grüße, naïve señor."
type_text "$body_line"
# The chooser is GTK's own dialog (no desktop portal here), a window of its own: Ctrl+L takes a
# typed path, Return opens it.
chooser_window() { xdotool search --onlyvisible --pid "$pid" --name '^Attach files$' 2>/dev/null | head -1; }
press "push button" "Attach files"
chooser=$(wait_output 80 chooser_window)
expect "Attach files opens the file chooser" yes "$([[ -n "$chooser" ]] && echo yes || echo no)"
# Without a window manager the pointer's window has the keyboard: a click on the dialog's list,
# given again while the location field does not take the keyboard (a dialog still being drawn).
location=no
for _ in 1 2 3; do
  xdotool mousemove --window "$chooser" 400 120 click 1
  xdotool key ctrl+l
  location=$(wait_state text GtkFileChooserEntry focused)
  [[ "$location" == held ]] && break
done
expect "Ctrl+L puts the keyboard in the chooser's location" held "$location"
type_text "$attachment"
xdotool key Return
timeout 10 xdotool windowfocus --sync "$window"
expect "the file is attached" shown "$(wait_for shown chip_named "Grundriss Kueche.bin")"

# Ctrl+Return sends with an undo time; Ctrl+Z within it brings the draft back, and nothing left.
xdotool key ctrl+Return
expect "the send button counts down" yes "$([[ -n "$(wait_output 80 send_button)" ]] && echo yes || echo no)"
xdotool key ctrl+z
expect "Ctrl+Z brings the draft back" "Back in your drafts" "$(wait_for "Back in your drafts" announced "Back in your drafts")"
expect "the card is open again" 1 "$(wait_for 1 headings "New mail")"
expect "with its file" shown "$(wait_for shown chip_named "Grundriss Kueche.bin")"
expect "nothing reached Gmail" 0 "$(sent_count)"
expect "the draft is in the store" 1 "$(sql "SELECT count(*) FROM draft WHERE subject = '$subject'")"
# Sent again, and while its undo time (ten seconds) runs, the reply and the forward are written
# and sent too: each undo time runs out on its own, and each mail then goes once. Gmail numbers
# the mails in the order it took them, so each is found by its subject.
xdotool key ctrl+Return
expect "sent again, the send button counts down" yes "$([[ -n "$(wait_output 80 send_button)" ]] && echo yes || echo no)"

# The inline reply: R on the open lunch thread opens the reply at its foot with the keyboard in
# it; it answers the thread's newest message from someone else (Bea's, not the account's own
# answer after it).
open_thread "$lunch"
xdotool key r
expect "R opens the reply" shown "$(wait_for shown panel_named Reply)"
expect "with the keyboard in it" held "$(focused Message)"
reply_line="Danke, bis Freitag – à bientôt!"
type_text "$reply_line"
xdotool key ctrl+Return

# The forward: F on the open floor plan opens the forward with its file, the keyboard in To.
open_thread "$plan"
xdotool key f
expect "F opens the forward" shown "$(wait_for shown panel_named Forward)"
expect "with the thread's file" shown "$(wait_for shown chip_named plan.txt)"
expect "and the keyboard in To" held "$(focused To)"
type_text 'dee@example.com, '
xdotool key ctrl+Return

expect "the three mails reach Gmail once their undo times are over" 3 "$(wait_long 3 160 sent_count)"
# The mail Gmail took with that subject; empty without one.
mail_about() {
  local file
  for file in "$mails"/*.eml; do
    [[ "$(read_mail "$file" | field subject)" == "$1" ]] && { echo "$file"; return; }
  done
}
mail=$(read_mail "$(mail_about "$subject")")
expect "sent again, the mail reaches Gmail" "$subject" "$(field subject <<<"$mail")"
expect "and leaves the drafts in the store" 0 "$(wait_for 0 sql "SELECT count(*) FROM draft WHERE subject = '$subject'")"
expect "Gmail has both recipients" $'Bea Kim\tbea@example.org\n\tcal@example.net' "$(field to <<<"$mail")"
expect "the text as typed" yes "$([[ "$(field body <<<"$mail")" == "$body_line"* ]] && echo yes || echo "no: $(field body <<<"$mail")")"
expect "the file by its name and bytes" $'Grundriss Kueche.bin\t'"$(sha_of "$attachment")" "$(field attachment <<<"$mail")"
expect "the sent mail is in the store" yes "$([[ $(wait_for 1 sql "SELECT count(*) FROM thread WHERE subject = '$subject'") -ge 1 ]] && echo yes || echo no)"
# Its copy comes back from Gmail as Gmail keeps it (the thread is Gmail's alone: no local copy is
# written for a new thread): the start of its text as the snippet, and its file.
snippet_is_text() { [[ "$(sql "SELECT snippet FROM thread WHERE subject = '$subject'")" == "$body_line"* ]] && echo yes || echo "no: $(sql "SELECT snippet FROM thread WHERE subject = '$subject'")"; }
expect "its snippet is the start of its text" yes "$(wait_for yes snippet_is_text)"
expect "and its copy has the file" 1 "$(wait_for 1 sql "SELECT has_attachment FROM thread WHERE subject = '$subject'")"

mail=$(read_mail "$(mail_about "Re: $lunch")")
expect "the reply reaches Gmail under one Re:" "Re: $lunch" "$(field subject <<<"$mail")"
expect "the reply goes to Bea" $'Bea Kim\tbea@example.org' "$(field to <<<"$mail")"
expect "answering Bea's message" "<m1@example.org>" "$(field in-reply-to <<<"$mail")"
expect "which References ends with" "<m1@example.org>" "$(field references <<<"$mail")"
expect "the reply's text" yes "$([[ "$(field body <<<"$mail")" == "$reply_line"* ]] && echo yes || echo "no: $(field body <<<"$mail")")"
expect "in the lunch thread at Gmail" 1 "$(changes_with 'messages/send' '"threadId":"t1"')"
expect "and in the store" 3 "$(wait_for 3 sql "SELECT count(*) FROM message WHERE thread_id = 't1'")"

mail=$(read_mail "$(mail_about "Fwd: $plan")")
expect "the forward reaches Gmail under Fwd:" "Fwd: $plan" "$(field subject <<<"$mail")"
expect "the forward goes to Dee" $'\tdee@example.com' "$(field to <<<"$mail")"
expect "quoting the mail" yes "$([[ "$(field body <<<"$mail")" == *"The draft is attached; comments welcome."* ]] && echo yes || echo "no: $(field body <<<"$mail")")"
expect "carrying its file" $'plan.txt\t'"$(printf 'Ground floor: kitchen, hall.\nFirst floor: two rooms.\n' | sha256sum | cut -d' ' -f1)" \
  "$(field attachment <<<"$mail")"
# Its own copy in the thread lists the file too, beside the forwarded mail's.
plan_files() {
  sql "SELECT count(*) FROM attachment a JOIN message m ON m.account_id = a.account_id AND m.id = a.message_id
       JOIN thread t ON t.account_id = m.account_id AND t.id = m.thread_id WHERE t.subject = '$plan' AND a.filename = 'plan.txt'"
}
expect "and its copy in the store lists the file" 2 "$(wait_for 2 plan_files)"

# Send later: a new mail set for tomorrow at nine waits in the store, and taking it back from the
# palette's "Scheduled" command opens it again as a draft; it never reaches Gmail.
xdotool key Escape
expect "C opens another mail" 1 "$(new_mail)"
expect "with the keyboard in To" held "$(focused To)"
type_text 'dee@example.com, '
xdotool key Return
expect "then the subject" held "$(focused Subject)"
later="Später: die Rechnung"
type_text "$later"
xdotool key Return
type_text "Bis morgen früh."
xdotool key ctrl+shift+Return
expect "Ctrl+Shift+Return opens the time" held "$(focused "Send later")"
type_text 'tomorrow 9am'
xdotool key Return
nine=$(( $(date -d 'tomorrow 09:00' +%s) * 1000 ))
scheduled() { sql "SELECT not_before FROM pending_action WHERE kind = 'send' AND state = 'queued'"; }
expect "the store holds it for tomorrow at nine" "$nine" "$(wait_for "$nine" scheduled)"
expect "the card closes" 0 "$(wait_for 0 headings "New mail")"
open_palette "Scheduled: dee"
first_command() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "push button" && $3 == "selected" { print $2; exit }'; }
expect "the scheduled mail is a command" yes "$([[ "$(wait_output 80 first_command)" == "Scheduled: dee@example.com · $later"* ]] && echo yes || echo "no: $(first_command)")"
xdotool key Return
expect "which opens it again" 1 "$(wait_for 1 headings "New mail")"
expect "taking its send back in the store" "" "$(wait_for "" scheduled)"
expect "as a draft" 1 "$(wait_for 1 sql "SELECT count(*) FROM draft WHERE subject = '$later'")"
xdotool key Escape
expect "Escape keeps it as a draft" 0 "$(wait_for 0 headings "New mail")"

expect "no other mail reached Gmail" 3 "$(sent_count)"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
