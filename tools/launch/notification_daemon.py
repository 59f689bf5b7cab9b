#!/usr/bin/python3
"""Reads and drives python3-dbusmock's notification daemon on the session bus for the window checks.

    notification_daemon.py owned            "yes" once the daemon owns org.freedesktop.Notifications
    notification_daemon.py count            how many Notify calls it received
    notification_daemon.py buttons N        the button labels of the N-th Notify (1-based), one a line
    notification_daemon.py press N LABEL    reports the button LABEL of the N-th Notify as invoked

The daemon numbers its notifications 1, 2, ... in the order of the Notify calls that replace none.
"""
import sys

import dbus

PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"


def mock(bus):
    return dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.DBus.Mock")


def notifies(bus):
    return [args for _, args in mock(bus).GetMethodCalls("Notify")]


def main(argv):
    bus = dbus.SessionBus()
    if argv[1] == "owned":
        print("yes" if bus.name_has_owner(NAME) else "no")
    elif argv[1] == "count":
        print(len(notifies(bus)))
    elif argv[1] == "buttons":
        actions = notifies(bus)[int(argv[2]) - 1][5]
        for label in actions[1::2]:
            if label:
                print(label)
    elif argv[1] == "press":
        number = int(argv[2])
        actions = notifies(bus)[number - 1][5]
        keys = {str(label): str(key) for key, label in zip(actions[0::2], actions[1::2])}
        if argv[3] not in keys:
            print(f"no button {argv[3]}", file=sys.stderr)
            return 1
        mock(bus).EmitSignal(NAME, "ActionInvoked", "us", [dbus.UInt32(number), keys[argv[3]]])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
