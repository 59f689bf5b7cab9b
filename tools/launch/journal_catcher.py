#!/usr/bin/env python3
"""Stands where journald's socket would, for a check run in a mount namespace of its own
(own_journal.sh): every entry sent to the socket, by datagram or as a memory file passed beside
an empty one (the journal's native protocol), is appended to the log file as it arrives, entries
separated by an empty line. Runs until it is stopped.
Usage: journal_catcher.py SOCKET LOG"""
import array
import os
import socket
import sys


def main():
    path, log = sys.argv[1], sys.argv[2]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    server.bind(path)
    fd_size = array.array("i").itemsize
    with open(log, "ab", buffering=0) as out:
        while True:
            data, ancillary, _, _ = server.recvmsg(1 << 20, socket.CMSG_SPACE(fd_size))
            for level, kind, payload in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    for fd in array.array("i", payload[: len(payload) - len(payload) % fd_size]):
                        with os.fdopen(fd, "rb") as memory:
                            data += memory.read()
            out.write(data + b"\n\n")


if __name__ == "__main__":
    main()
