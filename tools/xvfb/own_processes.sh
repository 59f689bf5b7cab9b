# Sourced by the runners of tools/xvfb after they export VELMO_CHECK_MARK, which every process
# the command starts inherits, the services its session bus starts and the daemons that leave
# their parent among them: ends whatever of them is still running when the command has ended, so
# that none holds the test's output open or lives on, and names them on standard error.
own_processes_tool="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/marked_processes.py"
end_own_processes() {  # runner's name
  local left
  left=$(/usr/bin/python3 "$own_processes_tool" "VELMO_CHECK_MARK=$VELMO_CHECK_MARK" --end) || true
  [ -z "$left" ] || printf '%s: ended what the command left running:\n%s\n' "$1" "$left" >&2
}
