#!/usr/bin/python3
"""Reads and drives python3-dbusmock's notification daemon on the session bus for the window checks.

    notification_daemon.py owned            "yes" once the daemon owns org.freedesktop.Notifications
    notification_daemon.py count            how many Notify calls it received
    notification_daemon.py number SUMMARY   the number of the first Notify with that summary, or 0
    notification_daemon.py texts N          the summary and body of the N-th Notify, one a line
    notification_daemon.py buttons N        the button labels of the N-th Notify (1-based), one a line
    notification_daemon.py press N LABEL    reports the button LABEL of the N-th Notify as invoked
    notification_daemon.py forge NUMBER N LABEL [IDENTIFIER]
                                            reports the key of that button as invoked on the
                                            notification NUMBER, with the notification identifier
                                            in its target replaced by IDENTIFIER when given

The daemon numbers its notifications 1, 2, ... in the order of the Notify calls that replace none.
"""
import re
import sys

import dbus

PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"


def mock(bus):
    return dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.DBus.Mock")


def notifies(bus):
    return [args for _, args in mock(bus).GetMethodCalls("Notify")]


def button_key(bus, number, label):
    """The action key of that button, or None."""
    actions = notifies(bus)[number - 1][5]
    keys = {str(label): str(key) for key, label in zip(actions[0::2], actions[1::2])}
    return keys.get(label)


def invoke(bus, number, key):
    mock(bus).EmitSignal(NAME, "ActionInvoked", "us", [dbus.UInt32(number), key])


def main(argv):
    bus = dbus.SessionBus()
    if argv[1] == "owned":
        print("yes" if bus.name_has_owner(NAME) else "no")
    elif argv[1] == "count":
        print(len(notifies(bus)))
    elif argv[1] == "number":
        summaries = [str(args[3]) for args in notifies(bus)]
        print(summaries.index(argv[2]) + 1 if argv[2] in summaries else 0)
    elif argv[1] == "texts":
        args = notifies(bus)[int(argv[2]) - 1]
        print(args[3])
        print(args[4])
    elif argv[1] == "buttons":
        actions = notifies(bus)[int(argv[2]) - 1][5]
        for label in actions[1::2]:
            if label:
                print(label)
    elif argv[1] in ("press", "forge"):
        target, number, label = (int(argv[2]), int(argv[2]), argv[3]) if argv[1] == "press" else \
            (int(argv[2]), int(argv[3]), argv[4])
        key = button_key(bus, number, label)
        if key is None:
            print(f"no button {label}", file=sys.stderr)
            return 1
        if argv[1] == "forge" and len(argv) > 5:
            # GLib writes the target tuple as "(('IDENTIFIER', 'ACTION'))".
            key = re.sub(r"\(\('[^']*'", lambda _: "(('" + argv[5] + "'", key, count=1)
        invoke(bus, target, key)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
