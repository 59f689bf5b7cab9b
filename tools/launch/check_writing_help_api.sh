#!/usr/bin/env bash
# The writing help through the user's own key over a loopback Messages API, as a person uses it:
# the key typed into Settings, Writing help and saved by "Save key" into a private gnome-keyring on
# the session bus, and the real program started again, pointed at the loopback https server
# (tools/fake-messages) by the test build's endpoint option, whose certificate alone it trusts.
# A new mail's line is rewritten through the tray (Ctrl+J, Return on the disclosure), the second
# of the server's three alternatives is taken by Down and Return, and the body holds it; the
# stub's path is velmo_rewrite_tray's. The server saw one request, a POST to /v1/messages
# whose "x-api-key" header is the key exactly and whose body carries the draft; and no log of ours
# holds the key: not the program's standard output or error, not its diagnostics folder, not a
# line it sent to the journal (a catcher of the run's own stands at the journal's socket, through
# own_journal.sh), nor any file of the fresh home but the keyring's own.
# Usage: own_journal.sh run_under_xvfb dbus-run-session -- check_writing_help_api.sh path/to/velmo path/to/fake_messages
set -uo pipefail
source "$(dirname "$0")/window_check.sh"
source "$here/settings_check.sh"
source "$here/composer_steps.sh"
source "$here/writing_help_settings.sh"
messages_server=$2
[[ "${VELMO_OWN_JOURNAL:-}" == 1 ]] || { echo "FAIL: run me through own_journal.sh"; exit 1; }

# Outside the home: the server's log holds the key by design, and the home is searched for it.
served=$(mktemp -d)
server_pid=""
stop_server() { [[ -n "$server_pid" ]] && { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; }; server_pid=""; }
trap 'stop_server; stop_velmo; rm -rf "$home" "$served"' EXIT

key="sk-ant-loopback-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
stored_key() { secret-tool lookup service Velmo.Assist account anthropic-api-key 2>/dev/null; }

"$messages_server" --folder "$served" \
  --alternative "Thursday suits me, and I will bring the printed samples along." \
  --alternative "Thursday works well for me; the printed samples will come with me." \
  --alternative "Happy to meet on Thursday, samples in hand." 2>>"$served/stderr" &
server_pid=$!
for _ in $(seq 1 80); do
  [[ -s "$served/endpoint" ]] && break
  sleep 0.25
done
[[ -s "$served/endpoint" ]] || { echo "FAIL: the Messages server did not start"; cat "$served/stderr"; exit 1; }

# The program's standard output is kept too: a wrapper that becomes it, so its pid stays the one
# the window is found by.
real_velmo=$velmo
velmo=$home/velmo-logged
printf '#!/bin/sh\nexec "%s" "$@" >>"%s"\n' "$real_velmo" "$home/stdout" >"$velmo"
chmod 755 "$velmo"

endpoint=(--test-harness --writing-help-endpoint="$(cat "$served/endpoint")" --writing-help-endpoint-ca="$served/certificate.pem")
start_velmo --window-size=1280x900 "${endpoint[@]}"
open_writing_help
type_key "$key"
press "^push button$" "Save key"
expect "the key is in the keyring" "$key" "$(wait_for "$key" stored_key)"
stop_velmo

# A new start reads the key from the keyring.
start_velmo --window-size=1280x900 "${endpoint[@]}"
write_and_open
expect "Ctrl+J opens the tray at the disclosure" 1 "$(wait_for 1 disclosure_rows)"
xdotool key Return
second=$(wait_output 120 alternative 2)
expect "the server's alternatives show" "Alternative 2 of 3: Thursday works well for me; the printed samples will come with me." "$second"
expect "the first is selected" held "$(wait_state "push button" "$(alternative 1)" selected)"
xdotool key Down
expect "Down selects the second" held "$(wait_state "push button" "$second" selected)"
xdotool key Return
expect "Return takes it and says so" "Replaced with the rewrite" "$(wait_for "Replaced with the rewrite" announced "Replaced with the rewrite")"
expect "the body holds the second" "${second#Alternative 2 of 3: }" "$(copied_body)"
stop_velmo
stop_server

# One request, as the server logged it: its method, path, key header and whether the draft is in it.
/usr/bin/python3 - "$served/requests.jsonl" "$key" >"$served/seen" <<'PY'
import json, sys
requests = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
print(len(requests))
for request in requests:
    headers = {name.lower(): value for name, value in request["headers"].items()}
    print(request["method"], request["path"])
    print("key exact" if headers.get("x-api-key") == sys.argv[2] else "key other: " + repr(headers.get("x-api-key")))
    print("draft sent" if "thanks for the samples, thursday works for me" in request["body"] else "draft missing")
PY
expect "the server saw one request" 1 "$(sed -n 1p "$served/seen")"
expect "a POST to the Messages path" "POST /v1/messages" "$(sed -n 2p "$served/seen")"
expect "with the key in x-api-key exactly" "key exact" "$(sed -n 3p "$served/seen")"
expect "carrying the draft" "draft sent" "$(sed -n 4p "$served/seen")"

# No log of ours and no file of the home but the keyring's holds the key.
holding() { grep -rlaF -- "$key" "$@" 2>/dev/null | grep -v "^$home/data/keyrings/" | sed "s|^$home/||" | sort | tr '\n' ' '; }
expect "the journal heard the run's lines" yes "$([[ -s "$VELMO_JOURNAL_LOG" ]] && echo yes || echo "none were caught")"
expect "no log and no file of the home holds the key" "" "$(holding "$home" "$VELMO_JOURNAL_LOG")"
expect "the keyring still holds it" "$key" "$(stored_key)"
finish
