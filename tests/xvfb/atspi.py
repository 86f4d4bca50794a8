#!/usr/bin/python3
"""Reads the game's windows as a screen reader does, over AT-SPI (the accessibility bus).

    atspi.py dump TITLE    every object of each window titled TITLE, one JSON object a line:
                           {"depth", "role", "name", "text", "showing", "extents"}; depth 0 is
                           the window; text is the Text interface's whole text (null without
                           one), extents [x, y, w, h] in logical pixels as Qt places the object
                           on the screen (null without a Component interface): the place of one
                           object in another is the difference of theirs (on Wayland too, where
                           Qt does not know where the compositor put the window).
                           Names and texts are ASCII with \\u escapes: a zero-width space reads
                           \\u200b. Prints nothing while no such window is on the bus.

Run with DBUS_SESSION_BUS_ADDRESS set to the session bus the game and the accessibility bus
launcher use (tests/xvfb/atspi.sh sets them up). Exit status 0 when the window was found, 1 when
not, 2 on a D-Bus failure.
"""
import json
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
STATE_SHOWING = 25  # ATSPI_STATE_SHOWING
COORD_SCREEN = 0  # ATSPI_COORD_TYPE_SCREEN


def accessibility_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))


class Node:
    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, str(name), str(path)
        self.obj = bus.get_object(self.name, self.path, introspect=False)

    def prop(self, interface, prop):
        return self.obj.Get(interface, prop, dbus_interface=PROPERTIES)

    def children(self):
        return [Node(self.bus, n, p) for n, p in self.obj.GetChildren(dbus_interface=ACCESSIBLE)]

    def role(self):
        return str(self.obj.GetRoleName(dbus_interface=ACCESSIBLE))

    def label(self):
        return str(self.prop(ACCESSIBLE, "Name"))

    def interfaces(self):
        return [str(i) for i in self.obj.GetInterfaces(dbus_interface=ACCESSIBLE)]

    def showing(self):
        states = self.obj.GetState(dbus_interface=ACCESSIBLE)
        return bool(states[STATE_SHOWING // 32] & (1 << (STATE_SHOWING % 32)))

    def text(self):
        if TEXT not in self.interfaces():
            return None
        return str(self.obj.GetText(0, -1, dbus_interface=TEXT))

    def extents(self):
        if COMPONENT not in self.interfaces():
            return None
        return [int(v) for v in self.obj.GetExtents(COORD_SCREEN, dbus_interface=COMPONENT)]


def windows(bus, title):
    root = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for app in root.children():
        try:
            tops = app.children()
        except dbus.DBusException:
            continue  # an application that left meanwhile
        for top in tops:
            if top.label() == title:
                yield top


def dump(bus, title):
    found = False
    for window in windows(bus, title):
        found = True
        pending = [(0, window)]
        while pending:
            depth, node = pending.pop(0)
            print(json.dumps({"depth": depth, "role": node.role(), "name": node.label(),
                              "text": node.text(), "showing": node.showing(),
                              "extents": node.extents()}, ensure_ascii=True))
            pending[0:0] = [(depth + 1, c) for c in node.children()]
    return found


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "dump":
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return 0 if dump(accessibility_bus(), sys.argv[2]) else 1
    except dbus.DBusException as e:
        print(f"atspi.py: {e.get_dbus_name()}: {e.get_dbus_message()}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
