#!/usr/bin/env bash
# Proves that the README's first command works on a fresh machine: makes a clean chroot of this
# machine's own release with debootstrap, clones the repository into it, runs that command there
# (it installs the packages, builds and opens the window) and waits for the window: the
# application's "cold start to first thread row" line, written only once a row was drawn, or, as on a
# fresh profile the first run's film and cards come first, its main window mapped on the X server.
# It then checks the application still runs 15 s later, once the film or the first thread has had
# time to play or open in the web view.
#
#   tools/launch/fresh_clone_check.sh [--branch NAME] [--jobs N] [--timeout SECONDS] [--test] [--keep] [SOURCE]
#
# SOURCE is a path or URL git can clone (default: this repository); --branch picks what is checked
# out (default: the source's HEAD). --jobs caps the build's parallel jobs (the build uses nproc,
# which honours OMP_NUM_THREADS; default 3, for a shared machine). --timeout bounds the whole run in
# the chroot, packages and build included (default 7200 s). --test then ends the window and runs the
# README's second command (the tests) in the same chroot, which must pass within what is left of the
# timeout. --keep leaves the chroot for a look.
#
# Needs root (debootstrap, chroot, mounts), network for the packages, debootstrap (installed with
# apt-get when missing), and Xvfb and xdotool on this machine: the window draws into an X server
# started here, whose socket is the only thing shared with the chroot, so nothing of this machine's
# packages reaches the fresh one. Takes about 10 GB under $VELMO_CHROOT_DIR (default /var/tmp) and refuses
# to start with less than 20 GB free there. The chroot is removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_repo=$(cd "$here/../.." && pwd)
branch=""
jobs=3
limit=7200
settle=15
keep=0
run_tests=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --branch) branch=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --test) run_tests=1; shift ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) source_repo=$1; shift ;;
  esac
done

[[ $(id -u) -eq 0 ]] || { echo "fresh clone check: needs root"; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "fresh clone check: needs $tool on this machine"; exit 2; }
done
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# The same release as this machine, from its distribution's own archive.
. /etc/os-release
case $ID in
  debian) mirror=http://deb.debian.org/debian; components=main ;;
  ubuntu) mirror=http://archive.ubuntu.com/ubuntu; components="main universe" ;;
  *) echo "fresh clone check: no archive known for $ID"; exit 2 ;;
esac

parent=${VELMO_CHROOT_DIR:-/var/tmp}
free_gb=$(df -BG --output=avail "$parent" | tail -1 | tr -dc 0-9)
[[ $free_gb -ge 20 ]] || { echo "fresh clone check: only ${free_gb} GB free in $parent, 20 needed"; exit 2; }

root=$(mktemp -d "$parent/velmo-fresh.XXXXXX")
xvfb_pid=""
mounts=()
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  # Whatever the run left inside (the application, the build) holds the mounts and still writes
  # files: ended, and waited for (up to 10 s) before anything is removed.
  for _ in $(seq 1 20); do
    local left=0
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]] && { kill -9 "$pid" 2>/dev/null; left=1; }
    done
    [[ $left -eq 0 ]] && break
    sleep 0.5
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
  if [[ $keep -eq 0 ]]; then rm -rf --one-file-system "$root"; else echo "chroot kept in $root"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT
bind() {  # host path, path in the chroot
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounts+=("$root$2")
}

started=$SECONDS
echo "== debootstrap $VERSION_CODENAME into $root"
debootstrap --variant=minbase --components="${components// /,}" "$VERSION_CODENAME" "$root" "$mirror" \
  >"$root.debootstrap.log" 2>&1 || { tail -20 "$root.debootstrap.log"; exit 1; }
rm -f "$root.debootstrap.log"
if [[ $ID == debian ]]; then
  echo "deb $mirror $VERSION_CODENAME $components" >"$root/etc/apt/sources.list"
  echo "deb $mirror $VERSION_CODENAME-updates $components" >>"$root/etc/apt/sources.list"
  echo "deb http://deb.debian.org/debian-security $VERSION_CODENAME-security $components" >>"$root/etc/apt/sources.list"
else
  for suite in "$VERSION_CODENAME" "$VERSION_CODENAME-updates" "$VERSION_CODENAME-security"; do
    echo "deb $mirror $suite $components"
  done >"$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The web view's sandbox (bubblewrap) makes "/" a slave mount first, which fails unless the root is a
# mount point, as it is on a real machine: the chroot's root is bound onto itself, before anything
# is mounted inside it.
mount --bind "$root" "$root"
mounts+=("$root")
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
bind /sys /sys
bind /dev /dev
bind /dev/pts /dev/pts

echo "== clone $source_repo${branch:+ ($branch)}"
git clone -q --no-hardlinks ${branch:+--branch "$branch"} "$source_repo" "$root/root/velmo"
git -C "$root/root/velmo" log -1 --format='   at %h %s'

# The README's commands: its indented lines, each without its comment; the first runs, the second tests.
readme_command() {
  awk -v n="$1" '/^    [^ ]/ { if (++seen == n) { sub(/^ +/, ""); sub(/ *#.*/, ""); print; exit } }' \
    "$root/root/velmo/README.md"
}
command=$(readme_command 1)
[[ -n "$command" ]] || { echo "fresh clone check: README shows no command"; exit 1; }
echo "== README's first command: $command"

# An X server of this machine; only its socket is shared.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 40); do [[ -S /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.25; done
bind /tmp/.X11-unix /tmp/.X11-unix

in_chroot() {  # command line, log file
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DISPLAY="$display" OMP_NUM_THREADS="$jobs" XDG_RUNTIME_DIR=/tmp \
    /bin/bash -c "cd /root/velmo && exec $1" >"$2" 2>&1
}
log=$root/root/run.log
in_chroot "$command" "$log" &
run_pid=$!

result=1
deadline=$((SECONDS + limit))
while kill -0 "$run_pid" 2>/dev/null && [[ $SECONDS -lt $deadline ]]; do
  line=$(grep -m1 'cold start to first thread row' "$log" 2>/dev/null || true)
  if [[ -z "$line" ]]; then
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Velmo$' 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && line="the main window is mapped (X window $window); a fresh profile starts with the first run"
  fi
  if [[ -n "$line" ]]; then
    echo "== window open: $line"
    # The first thread opens in the web view right after the first row, and the film plays in the
    # window's first seconds: the application must outlive both.
    sleep "$settle"
    if kill -0 "$run_pid" 2>/dev/null; then
      echo "== still running $settle s later"
      result=0
    else
      echo "FAIL: the application ended within $settle s of its window opening"
      result=2
    fi
    break
  fi
  sleep 2
done
if [[ $result -eq 2 ]]; then
  result=1
  tail -30 "$log"
elif [[ $result -ne 0 ]]; then
  if kill -0 "$run_pid" 2>/dev/null; then echo "FAIL: no first thread row within $limit s"; else echo "FAIL: the command ended"; fi
  tail -30 "$log"
else
  grep -E '^\[[0-9]+/[0-9]+\]' "$log" | tail -1 | sed 's/^/   last build step: /'
fi
if [[ $result -eq 0 && $run_tests -eq 1 ]]; then
  # The window is closed as a user closes it (SIGTERM quits as the menu's Quit does) before the tests
  # rebuild the folder it runs from.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]] && kill -TERM "$pid" 2>/dev/null
  done
  wait "$run_pid" 2>/dev/null || true
  test_command=$(readme_command 2)
  [[ -n "$test_command" ]] || { echo "fresh clone check: README shows no second command"; exit 1; }
  echo "== README's second command: $test_command"
  test_log=$root/root/test.log
  left=$((deadline - SECONDS))
  # In the background and waited for, so that a SIGTERM to the check ends it at once rather than
  # after the tests (bash runs a trap only once its foreground command has ended).
  tests_passed=1
  if [[ $left -gt 0 ]]; then
    timeout "$left" bash -c "$(declare -f in_chroot); root='$root' display='$display' jobs='$jobs' in_chroot '$test_command' '$test_log'" &
    wait $! && tests_passed=0
  fi
  if [[ $tests_passed -eq 0 ]]; then
    grep -E 'tests passed|tests failed' "$test_log" | tail -3 | sed 's/^/   /'
  else
    echo "FAIL: the tests failed or ran out of time"
    grep -E 'tests passed|tests failed|\*\*\*Failed|\(Failed\)|Timeout' "$test_log" | tail -20
    tail -30 "$test_log"
    result=1
  fi
fi
echo "== $(((SECONDS - started) / 60)) min in all"
exit $result
