"""Reads what assistive technologies see of one running application straight off the accessibility
bus, with many questions on their way at once.

Through libatspi a reading asks every node's role, name, extents and children one after another, and
each answer crosses the bus daemon and the application's main loop. On a busy machine one reading of
the window took longer than the ten seconds an undo is offered. Here a node's questions and those of
all nodes already known go out together, so a reading costs about one round trip per level.
"""
import collections
import os
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"
NULL = "/org/a11y/atspi/null"
# The bus daemon refuses a connection's calls beyond its limit of pending replies (128 unless
# configured); this stays well below it.
IN_FLIGHT = 64
CALL_TIMEOUT_MS = 20000


def clean(text):
    return " ".join((text or "").split())


class Vanished(Exception):
    """A node went away while it was read: the application replaced part of its window."""


class Node:
    __slots__ = ("where", "role", "name", "description", "states", "window_box", "screen_box", "children")

    def __init__(self):
        self.where = None  # (bus name, path)
        self.role, self.name, self.description = "", "", ""
        self.states = frozenset()
        self.window_box = self.screen_box = None  # "x,y,width,height", None without a component
        self.children = []

    def preorder(self, depth=0):
        yield depth, self
        for child in self.children:
            yield from child.preorder(depth + 1)


def connect():
    address = os.environ.get("AT_SPI_BUS_ADDRESS")
    if not address:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def _call(connection, name, path, interface, method, args, reply):
    return connection.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                                Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS, None).unpack()


def find_application(connection, pid):
    """The (bus name, path) of the registered application with that process id, or None."""
    try:
        (applications,) = _call(connection, REGISTRY, ROOT, ACCESSIBLE, "GetChildren", None, "(a(so))")
    except GLib.Error:
        return None
    for name, path in applications:
        try:
            (owner,) = _call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), "(u)")
        except GLib.Error:  # it left meanwhile
            continue
        if owner == pid:
            return name, path
    return None


def _state_names(words):
    names = set()
    for word_index, word in enumerate(words):
        for bit in range(32):
            if word & (1 << bit):
                try:
                    names.add(Atspi.StateType(word_index * 32 + bit).value_nick)
                except ValueError:  # a state newer than this library
                    continue
    return frozenset(names)


def _box(value):
    x, y, width, height = value[0]
    return f"{x},{y},{width},{height}"


class _Reading:
    """One walk of the tree; `error` holds the first failure that makes it void."""

    def __init__(self, connection, fields):
        self.connection, self.fields = connection, fields
        self.loop = GLib.MainLoop()
        self.waiting = collections.deque()
        self.in_flight = 0
        self.error = None

    def ask(self, name, path, interface, method, args, reply, answered, optional=False):
        self.waiting.append((name, path, interface, method, args, reply, answered, optional))

    def pump(self):
        while self.waiting and self.in_flight < IN_FLIGHT and self.error is None:
            name, path, interface, method, args, reply, answered, optional = self.waiting.popleft()
            self.in_flight += 1
            self.connection.call(name, path, interface, method, args, GLib.VariantType(reply),
                                 Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS, None, self.on_reply,
                                 (answered, optional))
        if self.in_flight == 0:
            self.loop.quit()

    def on_reply(self, connection, result, data):
        answered, optional = data
        self.in_flight -= 1
        try:
            value = connection.call_finish(result).unpack()
        except GLib.Error as error:
            value = None
            if not optional and self.error is None:
                self.error = error
        if self.error is None:
            answered(value)
        self.pump()

    def visit(self, name, path, node):
        node.where = (name, path)

        def role(value):
            node.role = Atspi.role_get_name(Atspi.Role(value[0]))

        def texts(value):
            node.name = value[0].get("Name", "")
            node.description = value[0].get("Description", "")
            # A leaf is known by its count: most nodes are leaves, and a question fewer each
            # halves what the walk's last levels ask.
            if value[0].get("ChildCount", 1) != 0:
                self.ask(name, path, ACCESSIBLE, "GetChildren", None, "(a(so))", children)

        def states(value):
            node.states = _state_names(value[0])

        def window_box(value):
            if value is not None:
                node.window_box = _box(value)

        def screen_box(value):
            if value is not None:
                node.screen_box = _box(value)

        def children(value):
            for child_name, child_path in value[0]:
                if child_path == NULL:
                    continue
                child = Node()
                node.children.append(child)
                self.visit(child_name, child_path, child)

        self.ask(name, path, ACCESSIBLE, "GetRole", None, "(u)", role)
        self.ask(name, path, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (ACCESSIBLE,)),
                 "(a{sv})", texts)
        if "states" in self.fields:
            self.ask(name, path, ACCESSIBLE, "GetState", None, "(au)", states)
        # A node without the component interface has no extents; that is not a vanished node.
        if "window_box" in self.fields:
            self.ask(name, path, COMPONENT, "GetExtents", GLib.Variant("(u)", (int(Atspi.CoordType.WINDOW),)),
                     "((iiii))", window_box, optional=True)
        if "screen_box" in self.fields:
            self.ask(name, path, COMPONENT, "GetExtents", GLib.Variant("(u)", (int(Atspi.CoordType.SCREEN),)),
                     "((iiii))", screen_box, optional=True)


def read_tree(connection, where, fields, retry_seconds=10):
    """The tree below (bus name, path) as one consistent reading: a walk that met a vanished node
    starts again, for up to retry_seconds. fields names what to ask beyond role, name, description
    and children: "states", "window_box", "screen_box"."""
    deadline = time.monotonic() + retry_seconds
    while True:
        reading = _Reading(connection, frozenset(fields))
        root = Node()
        reading.visit(where[0], where[1], root)
        reading.pump()
        if reading.in_flight:
            reading.loop.run()
        if reading.error is None:
            return root
        if time.monotonic() >= deadline:
            raise Vanished() from reading.error
        time.sleep(0.2)


def call(where, interface, method, args, reply):
    """One call to the node at (bus name, path), answered or failed within the call timeout."""
    return _call(connect(), where[0], where[1], interface, method, args, reply)


def read_application(pid, seconds, fields):
    """Waits up to `seconds` for the application with that process id to register, then reads its
    tree; None when it never registers."""
    connection = connect()
    deadline = time.monotonic() + seconds
    where = find_application(connection, pid)
    while where is None and time.monotonic() < deadline:
        time.sleep(0.2)
        where = find_application(connection, pid)
    if where is None:
        return None
    return read_tree(connection, where, fields)
