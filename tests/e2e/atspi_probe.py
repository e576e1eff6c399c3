# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: 2026 Quillmark
"""Reads the running Kelvora through the accessibility bus, as a screen reader would.

A client sees the applications that were on the bus when it first asked, so each question is
a fresh process: the shell script runs this again until the answer is there.

  atspi_probe.py appears            exit 0 once Kelvora is on the bus
  atspi_probe.py fields             lists shown inputs, lists and trees without a name, and the
                                    objects that say they have the focus (exactly one expected)
  atspi_probe.py terminal MARKER    exit 0 once a terminal's text has MARKER twice (the command
                                    and what it printed); prints the terminal's role, name, text
  atspi_probe.py events MARKER SECONDS
                                    prints "listening", then exit 0 once a terminal announced
                                    inserted text with MARKER and a caret move; 1 after SECONDS
"""
import sys

import pyatspi

NAMED_ROLES = {
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PAGE_TAB_LIST,
    pyatspi.ROLE_TERMINAL,
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == "kelvora":
            return app
    return None


def walk(node, depth=0):
    yield node
    # Item views list every row; the rows of a long tree say nothing more here.
    if node.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE,
                          pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX) or depth > 40:
        for i in range(min(node.childCount, 50)):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield child
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def describe(node):
    return "%s '%s'" % (node.getRoleName(), node.name)


def fields(app):
    unnamed, focused, headers = [], [], []
    for node in walk(app):
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        # A combo box's drop-down list goes by the combo box's name.
        in_combo = node.parent is not None and node.parent.getRole() == pyatspi.ROLE_COMBO_BOX
        if node.getRole() in NAMED_ROLES and not (node.name or "").strip() and not in_combo:
            unnamed.append(describe(node))
        if node.getRole() in (pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER):
            headers.append(describe(node))
        if states.contains(pyatspi.STATE_FOCUSED):
            focused.append(describe(node))
    for each in unnamed:
        print("unnamed: " + each)
    for each in headers:
        print("header: " + each)
    for each in focused:
        print("focused: " + each)
    return 0 if not unnamed and not headers and len(focused) == 1 else 1


def terminal(app, marker):
    for node in walk(app):
        if node.getRole() != pyatspi.ROLE_TERMINAL:
            continue
        text = node.queryText()
        content = text.getText(0, -1)
        print("terminal '%s', caret %d" % (node.name, text.caretOffset))
        print(content)
        if content.count(marker) >= 2 and node.name:
            return 0
    return 1


def events(marker, seconds):
    from gi.repository import GLib

    seen = {"insert": False, "caret": False}

    def heard(event):
        if event.source is None or event.source.getRole() != pyatspi.ROLE_TERMINAL:
            return
        if event.type.startswith("object:text-changed:insert") and marker in str(event.any_data):
            seen["insert"] = True
        if event.type.startswith("object:text-caret-moved"):
            seen["caret"] = True
        if all(seen.values()):
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(heard, "object:text-changed:insert", "object:text-caret-moved")
    GLib.timeout_add_seconds(seconds, pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()
    print("heard: %s" % seen)
    return 0 if all(seen.values()) else 1


def press(app, name):
    # As a screen reader's user would: the button's own action, found by its name.
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == name:
            node.queryAction().doAction(0)
            return 0
    print("no button '%s'" % name)
    return 1


def main():
    app = application()
    if app is None:
        print("kelvora is not on the accessibility bus")
        return 1
    if sys.argv[1] == "appears":
        return 0
    if sys.argv[1] == "fields":
        return fields(app)
    if sys.argv[1] == "terminal":
        return terminal(app, sys.argv[2])
    if sys.argv[1] == "press":
        return press(app, sys.argv[2])
    if sys.argv[1] == "events":
        return events(sys.argv[2], int(sys.argv[3]))
    return 2


sys.exit(main())
