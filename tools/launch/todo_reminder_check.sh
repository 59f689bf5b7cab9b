# Sourced by the to-do reminder checks after window_check.sh, or after endtoend_session.sh, which
# runs the daemon and the Google client already: python3-dbusmock's notification daemon on the
# session bus (stopped with the application at exit), libfaketime's library for the faked wall
# clock, and `sql` over the accounts' database the window shows.
daemon_tool="/usr/bin/python3 $here/notification_daemon.py"
# GLib would take a desktop's own notification service first; this check speaks to the daemon.
export GNOTIFICATION_BACKEND=freedesktop
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
# The due text and the faked clock read one zone; a client ID of Google's form lets a sign-in
# start, so the accounts' database is the one shown. Nothing signs in unless the check does.
export TZ=UTC
export VELMO_OAUTH_CLIENT_ID=${VELMO_OAUTH_CLIENT_ID:-1-check.apps.googleusercontent.com}
faketime_library=""
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [[ -f "$candidate" ]] && { faketime_library=$candidate; break; }
done
[[ -n "$faketime_library" ]] || { echo "FAIL: no libfaketime: run scripts/setup"; exit 1; }
# For the faked runs of the sanitizer build: AddressSanitizer's allocator reads the clock under its
# own lock when it maps a fresh region, which a library's constructor can ask for before
# libfaketime's has run, and libfaketime's first call then allocates and waits for that lock for
# good. The reading serves only the return of memory to the system, which these runs go without.
faked_asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_release_to_os_interval_ms=-1"

if [[ -z "${daemon:-}" ]]; then
  /usr/bin/python3 -m dbusmock --session -t notification_daemon -p '{"capabilities": "body actions"}' \
    >"$home/daemon.log" 2>&1 &
  daemon=$!
  trap 'stop_velmo; kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$home"' EXIT
  expect "the notification daemon runs" yes "$(wait_for yes $daemon_tool owned)"
fi

database=$XDG_DATA_HOME/velmo/mail.sqlite
sql() { /usr/bin/python3 -c 'import sqlite3, sys
with sqlite3.connect(sys.argv[1], timeout=10) as db:
    for row in db.execute(sys.argv[2], sys.argv[3:]):
        print("\t".join("" if value is None else str(value) for value in row))' "$database" "$@"; }
