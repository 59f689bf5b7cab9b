#!/usr/bin/env bash
# Drafts kept over a restart on a signed-in account, end to end over the loopback Google and Gmail
# (tools/launch/endtoend_session.sh), each read in mail.sqlite and in the palette's "Continue
# draft" commands of the next run:
#   a draft closed by Escape, and one still open at Ctrl+Q with an address still being typed in
#   To, both kept whole;
#   a mail cut off by SIGKILL in its undo time is still a draft, or went out once, never neither
#   and never twice;
#   a draft cut off by SIGKILL while being typed keeps what the store held at the kill, which holds
#   its last save seen.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_drafts.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"

mails=$home/sent
mkdir -p "$mails"
sent_count() { ask "sent $mails"; }
focused() { wait_state text "$1" focused; }
draft_column() { sql "SELECT $1 FROM draft WHERE subject = '$2'"; }
drafts_named() { sql "SELECT count(*) FROM draft WHERE subject = '$1'"; }
send_counting() { names_tree | awk -F'\t' '$2 == "push button" && $3 ~ /^Undo send, sending in [0-9]+ s$/ { print "counting"; exit }'; }
kill_now() { kill -KILL "$pid"; wait "$pid" 2>/dev/null; pid=""; }
# The next run on the same home, started as the first was, once its mail is in the list.
restart() {
  # shellcheck disable=SC2086 # the options are words
  start_velmo ${account_start_options---window-size=1280x800}
  expect "the restarted run lists the mail" 1 "$(wait_long 1 160 rows_with "$lunch")"
  timeout 10 xdotool windowfocus --sync "$window"
}
continue_commands() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "push button" && $2 ~ /^Continue draft: / { print $2 }'; }
# "offered" while the palette, searched for "Continue draft", lists the draft by its subject.
offers_draft() { continue_commands | grep -qF "Continue draft: $1" && echo offered || echo none; }
close_palette() { xdotool key Escape; expect "Escape closes the palette" no "$(wait_for no palette_shows)"; }

# Escape first: the card closes, its draft kept; then a second draft is left open at Ctrl+Q, with
# a second address typed into To and not yet made a recipient.
escaped="Tiles for the kitchen"
escaped_text="The grey ones, thirty of them."
write_mail "$escaped" "$escaped_text"
xdotool key Escape
expect "Escape closes the card" 0 "$(wait_for 0 headings "New mail")"
open_palette "Continue draft"
expect "the palette offers the closed draft" offered "$(wait_for offered offers_draft "$escaped")"
close_palette

at_quit="Keys for the painter"
at_quit_text="Leave them under the mat on Friday."
write_mail "$at_quit" "$at_quit_text"
press text To
expect "a click puts the keyboard in To" held "$(focused To)"
xdotool type --delay 40 'bea@example.org'
xdotool key ctrl+q
wait_for_exit "Ctrl+Q with the card open ends the run"
expect "the closed draft is kept whole" "$escaped_text" "$(draft_column body_text "$escaped")"
expect "the open draft is kept whole" "$at_quit_text" "$(draft_column body_text "$at_quit")"
expect "with the address still being typed among its recipients" yes \
  "$([[ "$(draft_column to_addrs "$at_quit")" == *bea@example.org* && "$(draft_column to_addrs "$at_quit")" == *dee@example.com* ]] && echo yes || echo "no: $(draft_column to_addrs "$at_quit")")"

restart
open_palette "Continue draft"
expect "the next run offers the draft closed by Escape" offered "$(wait_for offered offers_draft "$escaped")"
expect "and the one open at the quit" offered "$(wait_for offered offers_draft "$at_quit")"
close_palette

# SIGKILL in the undo time of a send: after the restart the mail goes once, or is a draft again.
undone="Paint for the hall"
write_mail "$undone" "Two pots of white, one of blue."
xdotool key ctrl+Return
expect "the send counts down" counting "$(wait_for counting send_counting)"
kill_now
restart
queued_sends() { sql "SELECT count(*) FROM pending_action WHERE kind = 'send' AND state NOT IN ('done', 'failed')"; }
undo_outcome() {
  local sent drafts queued
  sent=$(sent_count) drafts=$(drafts_named "$undone") queued=$(queued_sends)
  if [[ $queued -gt 0 ]]; then echo waiting
  elif [[ $sent -eq 1 && $drafts -eq 0 ]]; then echo "went once"
  elif [[ $sent -eq 0 && $drafts -eq 1 ]]; then echo "a draft"
  else echo "sent $sent, drafts $drafts"
  fi
}
settled() { local now; now=$(undo_outcome); [[ "$now" == "went once" || "$now" == "a draft" ]] && echo settled || echo "$now"; }
expect "the mail cut off in its undo time went once or is a draft" settled "$(wait_long settled 160 settled)"
if [[ $(drafts_named "$undone") -eq 1 ]]; then
  open_palette "Continue draft"
  expect "a mail back in the drafts is offered" offered "$(wait_for offered offers_draft "$undone")"
  close_palette
fi

# SIGKILL while typing: the store keeps the last save, and the next run the same.
typed="Notes for the plumber"
typed_first="The tap in the kitchen drips."
write_mail "$typed" "$typed_first"
expect "the typed text is saved" "$typed_first" "$(wait_for "$typed_first" draft_column body_text "$typed")"
xdotool type --delay 40 " The one in the bathroom runs."
kill_now
at_kill=$(draft_column body_text "$typed")
expect "the store held the last save seen at the kill" yes "$([[ "$at_kill" == "$typed_first"* ]] && echo yes || echo "no: $at_kill")"
restart
expect "the draft holds it after the restart" "$at_kill" "$(draft_column body_text "$typed")"
open_palette "Continue draft"
expect "and the palette offers it" offered "$(wait_for offered offers_draft "$typed")"
close_palette

expect "no mail reached Gmail twice" yes "$([[ $(sent_count) -le 1 ]] && echo yes || echo no)"
expect "no change reached Gmail twice" none "$(no_change_twice)"
stop_velmo
finish
