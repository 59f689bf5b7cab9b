#!/usr/bin/env python3
"""Two computers' to-dos over one cloud: two peers, each with its own store, device id, clock and
copy of the sync folder, make random edits while this script carries each one's journal files to
the other's folder as a sync tool would (late, out of order, through a hidden temporary name).
Once both are done and nothing is left to carry, both `todo` tables must be equal row for row.

Usage: check_todo_cloud_pair.py PEER [--seed N] [--edits N]. The seed is printed; the same seed
gives the same edits and the same carrying order (the peers' timing still differs run to run).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def journal_files(root):
    """Every journal file under root, as paths relative to root."""
    found = []
    devices = os.path.join(root, "velmo-cloud", "v1", "todos", "devices")
    if not os.path.isdir(devices):
        return found
    for device in sorted(os.listdir(devices)):
        folder = os.path.join(devices, device)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json"):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return found


def carry(source, target, relative):
    """Copies one file the way a sync tool does: a hidden temporary copy, renamed into place."""
    destination = os.path.join(target, relative)
    os.makedirs(os.path.dirname(destination), mode=0o700, exist_ok=True)
    hidden = os.path.join(os.path.dirname(destination), ".sync-" + os.path.basename(relative) + ".tmp")
    shutil.copyfile(os.path.join(source, relative), hidden)
    os.chmod(hidden, 0o600)
    os.replace(hidden, destination)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("peer")
    parser.add_argument("--seed", type=int, default=random.SystemRandom().randrange(1 << 32))
    parser.add_argument("--edits", type=int, default=60)
    arguments = parser.parse_args()
    print(f"todo cloud pair: seed {arguments.seed}", flush=True)
    chooser = random.Random(arguments.seed)

    with tempfile.TemporaryDirectory(prefix="velmo-todo-pair-") as scratch:
        os.chmod(scratch, 0o700)
        names = ["alpha", "beta"]
        folders = {name: os.path.join(scratch, name, "sync") for name in names}
        for name in names:
            os.makedirs(os.path.join(folders[name], "velmo-cloud", "v1"), mode=0o700)
            os.chmod(os.path.join(folders[name], "velmo-cloud"), 0o700)
            # One cloud: both copies of the folder carry the same identity.
            with open(os.path.join(folders[name], "velmo-cloud", "v1", "cloud-id"), "w") as out:
                out.write("pair-cloud\n")
            os.chmod(os.path.join(folders[name], "velmo-cloud", "v1", "cloud-id"), 0o600)
        peers = {}
        for index, name in enumerate(names):
            home = os.path.join(scratch, name)
            peers[name] = subprocess.Popen(
                [arguments.peer, folders[name], name, os.path.join(home, "mail.sqlite"),
                 os.path.join(home, "defaults.json"), str(arguments.seed + index), str(arguments.edits),
                 os.path.join(home, "dump.txt"), os.path.join(home, "stop")])

        carried = {name: set() for name in names}
        held = []  # files a sync tool has seen but not carried yet
        deadline = time.monotonic() + 120
        quiet_since = None
        while time.monotonic() < deadline:
            for source in names:
                target = [other for other in names if other != source][0]
                for relative in journal_files(folders[source]):
                    if relative.startswith(os.path.join("velmo-cloud", "v1", "todos", "devices", target)):
                        continue
                    if relative in carried[target] or (source, target, relative) in held:
                        continue
                    held.append((source, target, relative))
            chooser.shuffle(held)
            keep = []
            for source, target, relative in held:
                if chooser.random() < 0.4:
                    carry(folders[source], folders[target], relative)
                    carried[target].add(relative)
                else:
                    keep.append((source, target, relative))
            held = keep
            finished = all(peer.poll() is None for peer in peers.values()) and all(
                os.path.exists(os.path.join(scratch, name, "dump.txt")) for name in names)
            dumps = []
            if finished:
                for name in names:
                    with open(os.path.join(scratch, name, "dump.txt")) as dump:
                        dumps.append(dump.read())
            if finished and not held and dumps[0] == dumps[1] and dumps[0]:
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 2:
                    break
            else:
                quiet_since = None
            for name, peer in peers.items():
                if peer.poll() not in (None, 0):
                    print(f"todo cloud pair: peer {name} failed with {peer.returncode}", file=sys.stderr)
                    return 1
            time.sleep(0.05)
        for name in names:
            open(os.path.join(scratch, name, "stop"), "w").close()
        codes = [peers[name].wait(timeout=30) for name in names]
        dumps = []
        for name in names:
            with open(os.path.join(scratch, name, "dump.txt")) as dump:
                dumps.append(dump.read())
        if codes != [0, 0] or dumps[0] != dumps[1] or not dumps[0]:
            print(f"todo cloud pair: the tables differ (seed {arguments.seed}, exits {codes})", file=sys.stderr)
            for name, dump in zip(names, dumps):
                print(f"--- {name}\n{dump}", file=sys.stderr)
            return 1
        print(f"todo cloud pair: {dumps[0].count(chr(10))} rows agree", flush=True)
        return 0


if __name__ == "__main__":
    sys.exit(main())
