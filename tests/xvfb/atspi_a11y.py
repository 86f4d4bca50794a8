#!/usr/bin/env python3
"""Prints what a screen reader meets in a running program: its accessible objects over AT-SPI.

    atspi.py tree PID [--wait SECONDS]

finds the program whose process is PID on the accessibility bus of the session bus in
DBUS_SESSION_BUS_ADDRESS (waiting up to SECONDS, default 30, for it to appear there) and prints
its objects depth first, one a line, fields separated by tabs:

    DEPTH  ROLE  NAME  STATES  VALUE  TEXT

ROLE is the AT-SPI role name ("frame", "spin button"...); STATES the state names, comma
separated ("enabled,focusable,focused..."); VALUE "current=5 minimum=1 maximum=10 step=1" for
an object with a value, else empty; TEXT the object's text for one with a text (tabs and line
breaks shown as \\t, \\n), else empty. Exit status 2 when the program is not on the bus in time.
"""

import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = "/org/a11y/atspi/accessible/root"

# AtspiStateType, in the order of its values.
STATES = (
    "invalid active armed busy checked collapsed defunct editable enabled expandable expanded "
    "focusable focused has-tooltip horizontal iconified modal multi-line multiselectable "
    "opaque pressed resizable selectable selected sensitive showing single-line stale "
    "transient vertical visible manages-descendants indeterminate required truncated animated "
    "invalid-entry supports-autocompletion selectable-text is-default visited checkable "
    "has-popup read-only"
).split()


def accessibility_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    return dbus.bus.BusConnection(launcher.GetAddress(dbus_interface="org.a11y.Bus"))


def program_connection(bus, pid):
    """The program's unique name on the bus, or None while it has not connected."""
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for name in daemon.ListNames(dbus_interface="org.freedesktop.DBus"):
        if not name.startswith(":"):
            continue
        try:
            if daemon.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus") != pid:
                continue
            root = bus.get_object(name, ROOT, introspect=False)
            if root.GetChildren(dbus_interface=ACCESSIBLE, timeout=5):
                return name
        except dbus.DBusException:
            continue
    return None


def shown(text):
    return str(text).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def states(obj):
    words = obj.GetState(dbus_interface=ACCESSIBLE)
    names = []
    for index, word in enumerate(words):
        for bit in range(32):
            if int(word) & (1 << bit):
                n = index * 32 + bit
                names.append(STATES[n] if n < len(STATES) else str(n))
    return ",".join(names)


def number(x):
    return str(int(x)) if float(x).is_integer() else str(float(x))


def describe(bus, name, path, depth, out):
    obj = bus.get_object(name, path, introspect=False)
    props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
    interfaces = obj.GetInterfaces(dbus_interface=ACCESSIBLE)
    value = ""
    if "org.a11y.atspi.Value" in interfaces:
        # Qt answers Get for each property, not GetAll.
        value = "current=%s minimum=%s maximum=%s step=%s" % tuple(
            number(props.Get("org.a11y.atspi.Value", k))
            for k in ("CurrentValue", "MinimumValue", "MaximumValue", "MinimumIncrement"))
    text = ""
    if "org.a11y.atspi.Text" in interfaces:
        text = shown(obj.GetText(0, -1, dbus_interface="org.a11y.atspi.Text"))
    out.append("\t".join((
        str(depth),
        str(obj.GetRoleName(dbus_interface=ACCESSIBLE)),
        shown(props.Get(ACCESSIBLE, "Name")),
        states(obj),
        value,
        text,
    )))
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        describe(bus, str(child_name), str(child_path), depth + 1, out)


def main(argv):
    if len(argv) < 3 or argv[1] != "tree":
        sys.stderr.write(__doc__)
        return 1
    pid = int(argv[2])
    wait = float(argv[4]) if len(argv) >= 5 and argv[3] == "--wait" else 30.0
    deadline = time.monotonic() + wait
    bus = None
    name = None
    while True:
        try:
            bus = bus or accessibility_bus()
            name = program_connection(bus, pid)
        except dbus.DBusException:
            bus = None
        if name or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if not name:
        sys.stderr.write("atspi.py: no program with process %d on the accessibility bus\n" % pid)
        return 2
    out = []
    describe(bus, name, ROOT, 0, out)
    sys.stdout.write("".join(line + "\n" for line in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
