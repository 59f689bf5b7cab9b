#!/usr/bin/env bash
# The thread list's scroll benchmark in the real application, on the practice mailbox's standard
# 50,000-thread scenario, against the budget of the main thread's CPU per frame at reading pace:
#
#     run_under_xvfb dbus-run-session -- scroll_figures.sh PATH/TO/VELMO [BUDGET_MS]
#
# Build it with `scripts/configure release` first: a sanitizer or Debug build measures the
# instruments. The application runs with --scroll-benchmark in a fresh home until it has written
# velmo-scroll.txt (about 14 s after it starts; 60 s at most), which is printed; the run fails
# when the reading pace's median passes the budget (4 ms unless given).
set -uo pipefail
velmo=$1
budget=${2:-4}
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
report=$XDG_RUNTIME_DIR/velmo/velmo-scroll.txt
started=$(date +%s%N)
"$velmo" --scroll-benchmark --scenario=standard 2>"$home/stderr" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 1 240); do
  [[ -s "$report" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.25
done
if [[ ! -s "$report" ]]; then
  echo "FAIL: no velmo-scroll.txt was written"
  tail -20 "$home/stderr"
  exit 1
fi
echo "velmo-scroll.txt after $(( ($(date +%s%N) - started) / 1000000 )) ms:"
cat "$report"
median=$(sed -n 's/^reading pace.*CPU per frame median \([0-9.]*\) ms.*/\1/p' "$report")
if [[ -z "$median" ]] || ! awk -v m="$median" -v b="$budget" 'BEGIN { exit !(m < b) }'; then
  echo "FAIL: the main thread's CPU per frame at reading pace, median ${median:-none} ms, is not under $budget ms"
  exit 1
fi
echo "reading pace: median $median ms per frame, under $budget ms"
