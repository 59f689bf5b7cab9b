#!/usr/bin/env bash
# Two computers over one sync folder, each the real application with a fresh home of its own
# (its defaults, its mail.sqlite) and that folder chosen in its defaults, both signed in to one
# account through Settings against the loopback Google and Gmail (endtoend_session.sh) and
# started as a user starts it, since a scripted run syncs through a cloud of its own in memory;
# they share the session bus and its keyring. On the first, by keys and clicks read back over
# the accessibility bus: the space "Clients" made in the sidebar's space editor; the space "Bea"
# made in the add-to-space tray of her thread with "Always for this sender" on, the window's one
# choice made from a thread's sender, so it holds her mail; and the account's signature typed in
# Settings ▸ Signature. Once the folder holds what the first wrote, it quits; the second starts,
# signs in after its first sync round, and lists both spaces in its sidebar (Bea's showing her
# thread, with her address as its rule in its store) and the signature in its Settings ▸ Signature.
# Every wait polls with a deadline.
# Usage: run_under_xvfb dbus-run-session -- check_sync_folder_pair.sh path/to/velmo path/to/fake_sign_in_services
source "$(dirname "$0")/endtoend_session.sh"

folder=$home/sync
mkdir -m 0700 -p "$folder"
account_start_options=""
lunch="Lunch on Friday?"
signature="Ann, north office"

# Each computer's home lies under the check's; the sync folder is chosen in its defaults, as the
# Privacy section's folder chooser writes it.
use_computer() {  # name
  export HOME=$home/$1 XDG_CONFIG_HOME=$home/$1/config XDG_DATA_HOME=$home/$1/data XDG_CACHE_HOME=$home/$1/cache
  database=$XDG_DATA_HOME/velmo/mail.sqlite
  mkdir -m 0700 -p "$XDG_CONFIG_HOME/velmo"
  printf '{"settings.syncFolder":"%s"}\n' "$folder" >"$XDG_CONFIG_HOME/velmo/defaults.json"
  chmod 0600 "$XDG_CONFIG_HOME/velmo/defaults.json"
}

# The sidebar's places, and whether a space of that name is listed (its name, or its name and a
# count after ", ").
places() { "$reader" places "$pid" "Spaces and stacks" 20; }
is_listed() { places | awk -F'\t' '$1 == "push button"' | cut -f2 | grep -qE "^$1(, |$)" && echo yes || echo no; }
dialog() { names_tree | awk -F'\t' '$2 == "dialog" { print $3; found = 1; exit } END { if (!found) print "none" }'; }
has_node() { names_tree | awk -F'\t' -v role="$1" -v name="$2" '$2 == role && $3 == name { found = 1; exit } END { print found ? "yes" : "no" }'; }

use_computer a
add_account "$lunch"
timeout 10 xdotool windowfocus --sync "$window"

# The space editor from the sidebar's New space: a name, a rule, and Enter twice.
press "push button" "New space"
expect "New space opens the editor" "New space" "$(wait_for "New space" dialog)"
expect "with the keyboard in its name" held "$(wait_state text Name focused)"
xdotool type --delay 40 "Clients"
xdotool key Tab
expect "Tab reaches the rule field" held "$(wait_state text "New rule" focused)"
xdotool type --delay 40 "domain example.com"
xdotool key Return
expect "Enter lists the rule" yes "$(wait_for yes has_node "push button" "Remove rule domain example.com")"
xdotool key Return
expect "Enter again makes the space" none "$(wait_for none dialog)"
expect "the first computer's sidebar lists Clients" yes "$(wait_for yes is_listed Clients)"

# A space from a thread's sender: the add-to-space tray over her open thread, F for "Always for
# this sender", N to name a new space, and Enter.
open_thread "$lunch"
xdotool key space
expect "the space bar opens the add-to-space tray" "Add to a space" "$(wait_for "Add to a space" dialog)"
sender_switch() {
  local role name states
  IFS=$'\t' read -r role name < <(names_tree | awk -F'\t' '$3 ~ /^Always for this sender, / { print $2 "\t" $3; exit }')
  [[ -n "${name:-}" ]] || { echo none; return; }
  states=$("$reader" states "$pid" "$role" "$name" 10)
  [[ " $states " == *" checked "* ]] && echo on || echo off
}
expect "the tray offers the sender's switch" off "$(wait_for off sender_switch)"
xdotool key f
expect "F turns it on" on "$(wait_for on sender_switch)"
xdotool key n
expect "N asks for the new space's name" "Add to a new space" "$(wait_for "Add to a new space" dialog)"
expect "with the keyboard in its field" held "$(wait_state text "Name of the new space" focused)"
xdotool type --delay 40 "Bea"
xdotool key Return
expect "Enter makes the space and closes the tray" none "$(wait_for none dialog)"
expect "the first computer's sidebar lists Bea" yes "$(wait_for yes is_listed Bea)"
bea_rule() { sql "SELECT r.kind || ' ' || r.value FROM space_rule r JOIN space s ON s.id = r.space_id WHERE s.name = 'Bea'"; }
sender=$(wait_output 80 bea_rule)
expect "its rule is the thread's sender" yes "$([[ "$sender" == "sender "*@* ]] && echo yes || echo no)"
in_bea() { sql "SELECT count(*) FROM thread_space ts JOIN space s ON s.id = ts.space_id JOIN thread t ON t.id = ts.thread_id WHERE s.name = 'Bea' AND t.subject = 'Lunch on Friday?'"; }
expect "and it holds her thread" 1 "$(wait_for 1 in_bea)"

# The signature, typed into the account's editor in Settings ▸ Signature, which shows the only
# account's editor open; a click on the account's row folds it, and the row reads the signature.
signature_row() { names_tree | awk -F'\t' '$2 == "push button" && index($3, "ann@example.com") == 1 { print $3; exit }'; }
show_settings
press label Signature
expect "Signature opens on the account's editor" ann@example.com "$(wait_for ann@example.com signature_row)"
press text "Signature for ann@example.com"
expect "the editor has the keyboard" held "$(wait_state text "Signature for ann@example.com" focused)"
xdotool type --delay 40 "$signature"
press "push button" ann@example.com
expect "the folded row reads the signature" "ann@example.com, $signature" "$(wait_for "ann@example.com, $signature" signature_row)"

# The folder holds the first computer's spaces and the address's document once its engine wrote
# them (each device's file of a key holds the document in base64); it quits then.
written() {
  /usr/bin/python3 - "$folder/velmo-cloud/v1/kv" Clients Bea "$signature" <<'EOF'
import base64, glob, json, sys
texts = []
for name in glob.glob(sys.argv[1] + "/*/*.json"):
    try:
        with open(name) as file:
            texts.append(base64.b64decode(json.load(file)["value"]).decode())
    except (OSError, ValueError, KeyError, TypeError):
        pass  # a file being replaced reads at the next poll
print("yes" if all(any(needle in text for text in texts) for needle in sys.argv[2:]) else "no")
EOF
}
expect "the sync folder holds what the first computer made" yes "$(wait_for yes written)"
stop_velmo

use_computer b
add_account "$lunch"
expect "the second computer's sidebar lists Clients" yes "$(wait_long yes 160 is_listed Clients)"
expect "and Bea" yes "$(wait_for yes is_listed Bea)"
expect "with her rule in its store" "$sender" "$(wait_for "$sender" bea_rule)"
bea_place() { places | awk -F'\t' '$1 == "push button" && ($2 == "Bea" || index($2, "Bea, ") == 1) && $4 != "none" { print $4; exit }'; }
click_at "$(wait_output 80 bea_place)"
expect "and her thread in it" 1 "$(wait_for 1 rows_with "$lunch")"
expect "which its store holds in the space too" 1 "$(wait_for 1 in_bea)"
show_settings
press label Signature
expect "its Settings ▸ Signature opens on the account's editor" ann@example.com "$(wait_for ann@example.com signature_row)"
press "push button" ann@example.com
expect "whose folded row reads the signature" "ann@example.com, $signature" "$(wait_for "ann@example.com, $signature" signature_row)"
stop_velmo

finish
