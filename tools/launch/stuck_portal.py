#!/usr/bin/python3
"""A desktop portal that has started and never answers: it owns the portal's bus name, gives every
property read an empty answer at once (so GTK's own wait on the portal ends), and keeps every
other call to the portal unanswered for as long as it runs, writing each one's member to a file.

    stuck_portal.py CALLS_FILE
"""
import sys

from gi.repository import Gio, GLib

calls = open(sys.argv[1], "a", buffering=1)
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
held = []


def on_message(connection, message, incoming):
    if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
        return message
    if not (message.get_path() or "").startswith("/org/freedesktop/portal"):
        return message
    if message.get_interface() == "org.freedesktop.DBus.Properties" and message.get_member() == "GetAll":
        reply = message.new_method_reply()
        reply.set_body(GLib.Variant("(a{sv})", ({},)))
        connection.send_message(reply, Gio.DBusSendMessageFlags.NONE)
        return None
    calls.write(f"{message.get_interface()}.{message.get_member()}\n")
    # Kept, so the caller waits on it rather than on a closed call.
    held.append(message)
    return None


bus.add_filter(on_message)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, None, None)
GLib.MainLoop().run()
