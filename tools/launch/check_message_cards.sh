#!/usr/bin/env bash
# Starts the application on showcase threads under the X server of run_under_xvfb and its session
# bus, and checks the message cards as a screen reader and a mouse meet them. The 40-message thread:
# the earlier-messages line and the open cards with their labels and Reply buttons; a click on the
# line shows the earlier messages. The order thread: its first message, a document, lies folded
# behind the line, and a click on the folded card opens it.
# Usage: run_under_xvfb dbus-run-session -- check_message_cards.sh path/to/velmo
set -uo pipefail
source "$(dirname "$0")/window_check.sh"

launch() {  # showcase thread
  stop_velmo
  start_velmo --window-size=1280x800 --thread="$1"
}
earlier='^[0-9]+ earlier messages?$'
# The folded cards of a reading of the tree on standard input.
folded_in() { awk -F'\t' '$2 == "push button" && $4 == "Opens the message"'; }

launch longThread
# The thread opens at its first unread message; the 37 messages above it wait behind one line.
expect "the earlier line" 1 "$(wait_count "push button" '^37 earlier messages$' 1)"
open_before=$(wait_count panel '^Message [0-9]+, ' 3)
expect "the three unread messages open" 3 "$open_before"
# The reading that found them serves what follows, up to the click.
# A date of another year than this one is read with its year (", 2026").
expect "an open card read as its position, sender, date and unread" yes \
  "$(last_reading | nodes_in panel '^Message 40, [^,]+, [A-Z][a-z]+ [0-9]+(, [0-9][0-9][0-9][0-9])?, unread$' | grep -q . && echo yes || echo no)"
# Each open card's header offers Reply, read inside the card.
reply_inside=$(last_reading | awk -F'\t' '
  inside && $1 <= depth { inside = 0 }
  !inside && $2 == "panel" && $3 ~ /^Message 40, / { inside = 1; depth = $1; next }
  inside && $2 == "push button" && $3 ~ /^Reply/ { found = 1 }
  END { print found ? "yes" : "no" }')
expect "the open card's Reply button" yes "$reply_inside"
click_at "$(last_reading | nodes_in "push button" "$earlier" | head -1 | cut -f5)"
# Conversation messages show open once revealed.
expect "all 40 messages after the earlier line's click" 40 "$(wait_count panel '^Message [0-9]+, ' 40)"
expect "the earlier line gone" 0 "$(last_reading | nodes_in "push button" "$earlier" | grep -c .)"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

launch mixed
expect "the order thread's earlier line" 1 "$(wait_count "push button" "$earlier" 1)"
click_at "$(last_reading | nodes_in "push button" "$earlier" | head -1 | cut -f5)"
# The reading that shows the folded card serves its expectations and the click.
folded=0
for _ in $(seq 1 80); do
  reading=$(tree)
  folded=$(folded_in <<<"$reading" | grep -c .)
  [[ $folded -ge 1 ]] && break
  sleep 0.25
done
expect "the document folded after the earlier line's click" 1 "$folded"
expect "the folded card read as sender, preview and date" yes \
  "$(folded_in <<<"$reading" | awk -F'\t' '$3 ~ /^Bramblewood Supply, .+, [A-Z][a-z]+ [0-9]+(, [0-9][0-9][0-9][0-9])?, / { print "yes"; exit }')"
open_before=$(nodes_in panel '^Message [0-9]+, ' <<<"$reading" | grep -c .)
click_at "$(folded_in <<<"$reading" | head -1 | cut -f5)"
expect "one more open card after the folded card's click" $((open_before + 1)) \
  "$(wait_count panel '^Message [0-9]+, ' $((open_before + 1)))"
reading=$(tree)
expect "the opened message is the first" yes "$(nodes_in panel '^Message 1, Bramblewood Supply, ' <<<"$reading" | grep -q . && echo yes || echo no)"
expect "no folded card left" 0 "$(folded_in <<<"$reading" | grep -c .)"
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the application ended"; cat "$home/stderr"; failures=$((failures + 1)); }

finish
