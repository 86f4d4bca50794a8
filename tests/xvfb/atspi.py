#!/usr/bin/python3
"""Reads the game's windows as a screen reader does, over AT-SPI (the accessibility bus).

    atspi.py dump PID [TITLE]

prints every object of each window of the program whose process is PID (with TITLE: of each of
its windows titled TITLE), depth first, one JSON object a line:

    {"depth", "role", "name", "states", "showing", "value", "text", "extents"}

depth 0 is a window; role the AT-SPI role name ("frame", "spin box", "push button"...); states
the list of state names ("enabled", "focusable", "focused", "showing"...), showing whether
"showing" is among them; value "current=5 minimum=1 maximum=10 step=1" for an object with a
value, else null; text the Text interface's whole text (null without one); extents [x, y, w, h]
in logical pixels as Qt places the object on the screen (null without a Component interface):
the place of one object in another is the difference of theirs (on Wayland too, where Qt does
not know where the compositor put the window). Names and texts are ASCII with \\u escapes: a
zero-width space reads \\u200b.

Run with DBUS_SESSION_BUS_ADDRESS set to the session bus the game and the accessibility bus
launcher use (tests/xvfb/atspi.sh sets them up). Exit status 0 when a window was found, 1 while
the program or such a window is not on the bus, 2 on a D-Bus failure.
"""
import json
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
VALUE = "org.a11y.atspi.Value"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
COORD_SCREEN = 0  # ATSPI_COORD_TYPE_SCREEN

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
    """The program's unique name on the bus, or None while it has not put its objects there."""
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for name in daemon.ListNames(dbus_interface="org.freedesktop.DBus"):
        if not name.startswith(":"):
            continue
        try:
            if daemon.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus") != pid:
                continue
            root = bus.get_object(name, ROOT, introspect=False)
            if root.GetChildren(dbus_interface=ACCESSIBLE, timeout=5):
                return str(name)
        except dbus.DBusException:
            continue
    return None


def number(x):
    return str(int(x)) if float(x).is_integer() else str(float(x))


def state_names(words):
    names = []
    for index, word in enumerate(words):
        for bit in range(32):
            if int(word) & (1 << bit):
                n = index * 32 + bit
                names.append(STATES[n] if n < len(STATES) else str(n))
    return names


def describe(bus, name, path, depth):
    obj = bus.get_object(name, path, introspect=False)
    interfaces = [str(i) for i in obj.GetInterfaces(dbus_interface=ACCESSIBLE)]
    states = state_names(obj.GetState(dbus_interface=ACCESSIBLE))
    value = None
    if VALUE in interfaces:
        # Qt answers Get for each property, not GetAll.
        value = "current=%s minimum=%s maximum=%s step=%s" % tuple(
            number(obj.Get(VALUE, k, dbus_interface=PROPERTIES))
            for k in ("CurrentValue", "MinimumValue", "MaximumValue", "MinimumIncrement"))
    text = str(obj.GetText(0, -1, dbus_interface=TEXT)) if TEXT in interfaces else None
    extents = None
    if COMPONENT in interfaces:
        extents = [int(v) for v in obj.GetExtents(COORD_SCREEN, dbus_interface=COMPONENT)]
    return obj, {"depth": depth, "role": str(obj.GetRoleName(dbus_interface=ACCESSIBLE)),
                 "name": str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES)),
                 "states": states, "showing": "showing" in states, "value": value,
                 "text": text, "extents": extents}


def dump(bus, pid, title):
    name = program_connection(bus, pid)
    if name is None:
        return False
    root = bus.get_object(name, ROOT, introspect=False)
    found = False
    for child_name, child_path in root.GetChildren(dbus_interface=ACCESSIBLE):
        pending = [(0, str(child_name), str(child_path))]
        window = True
        while pending:
            depth, n, p = pending.pop(0)
            obj, fields = describe(bus, n, p, depth)
            if window:
                window = False
                if title is not None and fields["name"] != title:
                    break
                found = True
            print(json.dumps(fields, ensure_ascii=True))
            pending[0:0] = [(depth + 1, str(cn), str(cp))
                            for cn, cp in obj.GetChildren(dbus_interface=ACCESSIBLE)]
    return found


def main(argv):
    if len(argv) not in (3, 4) or argv[1] != "dump":
        sys.stderr.write(__doc__)
        return 2
    try:
        return 0 if dump(accessibility_bus(), int(argv[2]), argv[3] if len(argv) == 4 else None) else 1
    except dbus.DBusException as e:
        print(f"atspi.py: {e.get_dbus_name()}: {e.get_dbus_message()}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
