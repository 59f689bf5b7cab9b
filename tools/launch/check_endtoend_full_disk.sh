#!/usr/bin/env bash
# A draft typed across a full disk, end to end over the loopback Google and Gmail of
# fake_sign_in_services (tools/launch/endtoend_session.sh). The disk under the application's data
# folder fills and frees on demand through the preload tools/disk-full, and only for the
# application: while it is full, each write of the application under that folder fails with ENOSPC.
#   A mail that arrives while the disk is full cannot be stored: the status line says the disk is
#   full rather than a sync's progress, and once there is room again the sync stores it.
#   On the full disk `c` opens no card, and the window says why.
#   A draft whose first half was saved has its second half typed on the full disk: the card says
#   the draft couldn't be saved, the status line that the disk is full, Escape leaves the card
#   open, and the store still holds the first half.
#   Once the disk has room again the whole text is stored without another key, and it is what the
#   draft holds after a quit and a restart, which offers it to continue.
# Usage: run_under_xvfb dbus-run-session -- check_endtoend_full_disk.sh path/to/velmo path/to/fake_sign_in_services path/to/disk_full.so
source "$(dirname "$0")/endtoend_session.sh"
filler=$3
[[ -f "$filler" ]] || { echo "FAIL: no full-disk preload at $filler"; exit 1; }

# The application alone runs with the preload; the disk is full while $full exists.
full=$home/disk-full
data_folder=$XDG_DATA_HOME/velmo
mkdir -p "$data_folder"
velmo_binary=$velmo
velmo=$home/velmo-on-a-small-disk
printf '#!/bin/sh\nLD_PRELOAD="%s" VELMO_DISK_FULL_TRIGGER="%s" VELMO_DISK_FULL_FOLDER="%s" exec "%s" "$@"\n' \
  "$filler" "$full" "$data_folder" "$velmo_binary" >"$velmo"
chmod +x "$velmo"

not_saved="Couldn’t save the draft. Velmo keeps trying."
kept_open="Couldn’t save the draft, so it stays open."
no_draft="Couldn’t open a draft: the disk is full."
disk_full_line="The disk is full. Velmo can’t save new mail until there is space."
# The preload looks for the trigger every 50 ms; a second is ample.
fill_disk() { touch "$full"; sleep 1; }
free_disk() { rm -f "$full"; sleep 1; }

lunch="Lunch on Friday?"
add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"

focused() { wait_state text "$1" focused; }
body_of() { sql "SELECT body_text FROM draft WHERE subject = '$1'"; }
drafts() { sql "SELECT count(*) FROM draft"; }
shown_text() { names_tree | awk -F'\t' -v text="$1" '$3 == text && $2 != "status bar" { found = 1 } END { print found ? "shown" : "none" }'; }
continue_commands() { "$reader" places "$pid" Results 20 | awk -F'\t' '$1 == "push button" && $2 ~ /^Continue draft: / { print $2 }'; }
offers_draft() { continue_commands | grep -qF "Continue draft: $1" && echo offered || echo none; }

# A mail arrives on the full disk: the sync cannot store it, and the status line says why.
arrival="Just arrived: draft of the proposal"
fill_disk
expect "a new mail reaches the fake" "delivered arrival-1" "$(ask deliver)"
expect "the status line says the disk is full once the sync meets it" shown \
  "$(wait_long shown 160 shown_text "$disk_full_line")"
expect "the arrival is not listed" 0 "$(rows_with "$arrival")"

# `c` on the full disk: no card, a notice that says why, and the status line about the disk.
before=$(drafts)
xdotool key c
expect "the window says why no draft opened" shown "$(wait_for shown shown_text "$no_draft")"
expect "no card opened" 0 "$(headings "New mail")"
expect "the status line says the disk is full" shown "$(wait_for shown shown_text "$disk_full_line")"
expect "no draft was stored" "$before" "$(drafts)"
free_disk

# The first half saved, the second typed on the full disk.
subject="Across the full disk"
first="The first half was typed while the disk had room."
second=" The second half came after it filled."
expect "C opens a new mail once the disk has room" 1 "$(new_mail)"
expect "with the keyboard in To" held "$(focused To)"
type_text 'dee@example.com, '
xdotool key Return
type_field Subject "$subject"
xdotool key Return
type_field Message "$first"
expect "the first half is stored" "$first" "$(wait_for "$first" body_of "$subject")"

fill_disk
type_text "$second"
expect "the card says the draft couldn't be saved" shown "$(wait_for shown shown_text "$not_saved")"
expect "the status line says the disk is full" shown "$(wait_for shown shown_text "$disk_full_line")"
expect "the card still shows the whole text" "$first$second" "$(field_text Message)"
xdotool key Escape
expect "Escape says the draft stays open" shown "$(wait_for shown shown_text "$kept_open")"
expect "and leaves the card open" 1 "$(headings "New mail")"
expect "the store holds only what it could keep" "$first" "$(body_of "$subject")"

# Room again: the whole text is stored by the composer's own retry, with no key pressed.
free_disk
expect "the whole text is stored once there is room" "$first$second" "$(wait_long "$first$second" 80 body_of "$subject")"
expect "the card no longer says it couldn't be saved" none "$(wait_for none shown_text "$not_saved")"
expect "nor the status line that the disk is full" none "$(wait_for none shown_text "$disk_full_line")"
expect "the sync stored the arrival once there was room" 1 "$(wait_slow 1 120 rows_with "$arrival")"
xdotool key Escape
expect "Escape closes the card now" 0 "$(wait_for 0 headings "New mail")"
xdotool key ctrl+q
wait_for_exit "Ctrl+Q ends the run"
expect "the draft holds the whole text after the quit" "$first$second" "$(body_of "$subject")"

# shellcheck disable=SC2086 # the options are words
start_velmo ${account_start_options---window-size=1280x800}
expect "the restarted run lists the mail" 1 "$(wait_long 1 160 rows_with "$lunch")"
timeout 10 xdotool windowfocus --sync "$window"
expect "the draft still holds the whole text" "$first$second" "$(body_of "$subject")"
open_palette "Continue draft"
expect "the palette offers the draft" offered "$(wait_for offered offers_draft "$subject")"
xdotool key Escape
expect "the stored mail passes its integrity check" ok "$(sql 'PRAGMA integrity_check')"
stop_velmo
finish
