#!/usr/bin/env bash
# Runs its command where the journal's socket (/run/systemd/journal/socket) is a catcher of its own
# (journal_catcher.py), so that a window check can read every line the application sends to the
# journal without a journald on the machine or touching the machine's own: a new user and mount
# namespace (the user mapped to root there), a private /run, and the catcher's log named by
# VELMO_JOURNAL_LOG for the command.
# Usage: own_journal.sh COMMAND...
set -euo pipefail
if [[ -z "${VELMO_OWN_JOURNAL:-}" ]]; then
  # A machine that allows no user namespaces (some containers) cannot run the check at all: it
  # says so and is counted as skipped (CTest's SKIP_RETURN_CODE), never as passed.
  if ! unshare --map-root-user --mount true 2>/dev/null; then
    echo "SKIP: this machine allows no unprivileged user and mount namespaces, which the check needs to catch the journal's lines"
    exit 77
  fi
  exec unshare --map-root-user --mount env VELMO_OWN_JOURNAL=1 "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
caught=$(mktemp -d)
# The machine's /run stays as it is outside: this one is the namespace's alone.
mount -t tmpfs -o mode=755 tmpfs /run
mkdir -p /run/systemd/journal
export VELMO_JOURNAL_LOG=$caught/journal.log
: >"$VELMO_JOURNAL_LOG"
/usr/bin/python3 "$here/journal_catcher.py" /run/systemd/journal/socket "$VELMO_JOURNAL_LOG" &
catcher=$!
trap 'kill "$catcher" 2>/dev/null; wait "$catcher" 2>/dev/null || true; rm -rf "$caught"' EXIT
for _ in $(seq 1 80); do
  [[ -S /run/systemd/journal/socket ]] && break
  sleep 0.05
done
[[ -S /run/systemd/journal/socket ]] || { echo "FAIL: the journal catcher did not start"; exit 1; }
status=0
"$@" || status=$?
exit "$status"
