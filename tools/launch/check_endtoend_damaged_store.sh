#!/usr/bin/env bash
# A damaged mail database, end to end over the loopback Google and Gmail
# (tools/launch/endtoend_session.sh). After a sign-in and a draft closed by Escape the run quits and
# mail.sqlite is cut to half its size: the next start says the database was kept aside, keeps the
# damaged file under a name that says so, lists the account's mail synced again from Gmail (never the
# practice mailbox) and offers the draft again. That run quits and one page of the fresh file, the
# root of its threads, is overwritten with 4 KB of random bytes: the next start's list says the
# database is damaged, never "Up to date", with a log line, and offers Repair; Repair starts Velmo
# again on a fresh file with the account's mail and the draft, the damaged one kept beside the first.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_damaged_store.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

lunch="Lunch on Friday?"
subject="Tiles for the kitchen"
text="The grey ones, thirty of them."
repaired_line="The damaged mail database was kept aside; your mail syncs again from Gmail."
damaged_line="The mail database is damaged."
folder=$XDG_DATA_HOME/velmo

# "shown" while a drawn line reads the text (the live region's last announcement is no line).
# The damaged files kept aside, by the names that say so.
kept_aside() { find "$folder" -maxdepth 1 -regex '.*/mail\.sqlite\.damaged-[0-9]*-[0-9]*\(-[0-9]*\)?' | grep -c .; }
drafts_named() { sql "SELECT count(*) FROM draft WHERE subject = '$1'"; }
listed() { rows | sort; }
same_rows() { [[ "$(listed)" == "$before" ]] && echo same || echo "$(listed | tr '\n' ';')"; }
continue_commands() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "push button" && $2 ~ /^Continue draft: / { print $2 }'; }
offers_draft() { continue_commands | grep -qF "Continue draft: $1" && echo offered || echo none; }
# The window of the run now: Repair starts the program again in the same process.
find_window() {
  window=$(wait_output 120 xdotool search --onlyvisible --pid "$pid" --name '^Velmo$' | head -1)
  [[ -n "$window" ]] && echo shown || echo none
}
# A run over the repaired file: told, the account's own mail synced again, the draft offered.
expect_repaired() {  # kept-aside files
  # The labels' review lived in the damaged file: it is asked for again, over the mail.
  end_labels_review
  expect "the window says the database was kept aside" shown "$(wait_for shown shown_line "$repaired_line")"
  expect "the damaged file is kept under a name that says so" "$1" "$(kept_aside)"
  expect "the account's mail is synced again, and only it" same "$(wait_long same 160 same_rows)"
  expect "the draft is read back" 1 "$(drafts_named "$subject")"
  expect "whole" "$text" "$(sql "SELECT body_text FROM draft WHERE subject = '$subject'")"
  expect "and the account syncs into the fresh file" 1 "$(sql "SELECT count(*) FROM account WHERE email = 'ann@example.com'")"
  timeout 10 xdotool windowfocus --sync "$window"
  open_palette "Continue draft"
  expect "the palette offers the draft" offered "$(wait_for offered offers_draft "$subject")"
  xdotool key Escape
}
quit_now() {
  timeout 10 xdotool windowfocus --sync "$window"
  xdotool key ctrl+q
  wait_for_exit "Ctrl+Q ends the run"
}

add_account "$lunch"
before=$(listed)
timeout 10 xdotool windowfocus --sync "$window"
write_mail "$subject" "$text"
xdotool key Escape
expect "Escape keeps the draft" 1 "$(wait_for 1 drafts_named "$subject")"
quit_now

# The file cut to half its size: it no longer opens.
truncate -s $(($(stat -c %s "$database") / 2)) "$database"
# shellcheck disable=SC2086 # the options are words
start_velmo ${account_start_options---window-size=1280x800}
expect_repaired 1
quit_now

# One page of the fresh file overwritten: it opens, and the list's read finds the damage.
root=$(sql "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'thread'")
page_size=$(sql "PRAGMA page_size")
head -c "$page_size" /dev/urandom | dd of="$database" bs="$page_size" seek=$((root - 1)) conv=notrunc status=none
# shellcheck disable=SC2086 # the options are words
start_velmo ${account_start_options---window-size=1280x800}
expect "the list says the database is damaged" shown "$(wait_long shown 80 named "$damaged_line")"
expect "and offers the repair" shown "$(wait_for shown role_named "push button" "Repair")"
expect "never that it is up to date" none "$(shown_line "Up to date")"
expect "the log says so" yes "$(grep -q 'the mail database is damaged' "$home/stderr" && echo yes || echo no)"
press "push button" "Repair"
expect "Repair starts Velmo again" shown "$(find_window)"
expect_repaired 2
stop_velmo
finish
