#!/usr/bin/env bash
# Runs its command in a network of its own, so that a window check can take the machine offline
# and back without touching the machine's own network: a new user and network namespace (the
# user mapped to root there, which only the namespace's network obeys), the loopback up for the
# fake services, and one veth pair whose end "velmo0" carries the default route. The check calls
# `own_network.sh down` and `own_network.sh up` to drop that way out and bring it back, as a
# cable pulled and put back would.
# Usage: own_network.sh COMMAND...   |   own_network.sh down|up
set -euo pipefail
gateway=192.0.2.1
case "${1:-}" in
  down)
    ip link set velmo0 down
    exit 0
    ;;
  up)
    ip link set velmo0 up
    # A link that went down took its routes with it.
    ip route replace default via "$gateway" dev velmo0
    exit 0
    ;;
esac
if [[ -z "${VELMO_OWN_NETWORK:-}" ]]; then
  # A machine that allows no user namespaces (some containers) cannot run the check at all: it
  # says so and is counted as skipped (CTest's SKIP_RETURN_CODE), never as passed.
  if ! unshare --map-root-user --net --mount true 2>/dev/null; then
    echo "SKIP: this machine allows no unprivileged user and network namespaces, which the check needs to take its network away"
    exit 77
  fi
  exec unshare --map-root-user --net --mount env VELMO_OWN_NETWORK=1 "$0" "$@"
fi
ip link set lo up
ip link add velmo0 type veth peer name velmo1
ip link set velmo1 up
ip link set velmo0 up
ip address add 192.0.2.2/24 dev velmo0
ip route add default via "$gateway" dev velmo0
# X servers and the accessibility bus tell each other apart by display number, and a display is
# free here while another check's server holds it outside (its abstract socket is in the machine's
# network): the X sockets' folder and the runtime folder are this run's own.
mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
"$@"
