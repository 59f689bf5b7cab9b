#!/usr/bin/env bash
# The writing-help section of the real application's settings, driven by xdotool and read over the
# accessibility bus, with a private home and a private gnome-keyring on the session bus:
#   with no options, Ctrl+, then "Writing help": the switch "Writing help" flips the stored device
#   setting; "  sk-test-1  " and "Save key" store "sk-test-1" in the keyring; a key with a space
#   inside says "That doesn’t look like an API key." and stores nothing; "Remove key" deletes the
#   item; "Use the microphone for dictation" turns the stored consent on and off; the language rows
#   read the speech models' states;
#   with --scenario=small, which keeps off the user's data: each account's chips "German for" and
#   "English for" its address in the group "Dictation language" choose its language, the tone rows
#   name their account, and a saved key stays in memory with the keyring untouched.
# Usage: run_under_xvfb dbus-run-session -- check_writing_settings.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/settings_check.sh"
source "$here/writing_help_settings.sh"
stored_key() { secret-tool lookup service Velmo.Assist account anthropic-api-key 2>/dev/null; }

switch_role='^(toggle button|switch|check box)$'

start_velmo --window-size=1280x900
open_writing_help
before=$(stored settings.device isWritingHelpEnabled)
press "$switch_role" "Writing help"
flipped() { [[ "$(stored settings.device isWritingHelpEnabled)" != "$before" ]] && echo flipped || echo same; }
expect "the switch flips the device setting" flipped "$(wait_for flipped flipped)"

type_key "  sk-test-1  "
press "^push button$" "Save key"
expect "the trimmed key is in the keyring" sk-test-1 "$(wait_for sk-test-1 stored_key)"
expect "the row says a key is saved" shown "$(wait_for shown described "A key is saved in this computer’s keyring.")"
type_key "sk-te st"
press "^push button$" "Save key"
expect "a key with a space inside is refused" shown "$(wait_for shown named "That doesn’t look like an API key.")"
expect "and nothing new is stored" sk-test-1 "$(stored_key)"
press "^push button$" "Remove key"
gone() { [[ -z "$(stored_key)" ]] && echo gone || echo kept; }
expect "Remove key deletes the item" gone "$(wait_for gone gone)"

consent() { stored dictation.microphone; }
press "$switch_role" "Use the microphone for dictation"
expect "the consent switch allows the microphone" true "$(wait_for true consent)"
press "$switch_role" "Use the microphone for dictation"
expect "and takes it back" false "$(wait_for false consent)"
expect "German has no model folder" shown "$(wait_for shown described "Not available on this computer")"
stop_velmo

start_velmo --scenario=small --window-size=1280x900
open_writing_help
chip_group() { names_tree | awk -F'\t' '$3 == "Dictation language" { found = 1 } END { print found ? "shown" : "none" }'; }
expect "each account's chips are a group" shown "$(wait_for shown chip_group)"
# The first account's chip: every account has one of each language.
german="German for noor.halvorsen@example.com"
# A chip is a toggle a screen reader says checked or not: a check box.
press "^check box$" "$german"
pressed_german() {
  [[ " $("$reader" states "$pid" "check box" "$german" 10 2>/dev/null) " == *" checked "* ]] && echo chosen || echo not
}
expect "German becomes the account's language" chosen "$(wait_for chosen pressed_german)"
learn_named() { names_tree | awk -F'\t' 'index($3, "Learn my tone for ") == 1 && index($3, "@") { found = 1 } END { print found ? "shown" : "none" }'; }
expect "the learn button names its account" shown "$(wait_for shown learn_named)"
type_key "sk-memory-1"
press "^push button$" "Save key"
expect "a saved key shows as saved" shown "$(wait_for shown described "A key is saved in this computer’s keyring.")"
expect "but the keyring is untouched" "" "$(stored_key)"
stop_velmo
finish
