#!/usr/bin/python3
"""Drives the program from the accessibility bus, as a screen reader or a UI test would.

  atspi_driver.py tree [WINDOW]        a window's tree (the main window's without one): one line
                                       an object, role and name
  atspi_driver.py windows              the program's windows: role and name
  atspi_driver.py info PATH            role, name, description, states, key binding of an object
  atspi_driver.py do PATH              its action, DoAction(0)
  atspi_driver.py text PATH            a text's characters, caret and selections
  atspi_driver.py edit PATH METHOD ARG...
                                       an EditableText method (insertText 3 abc 3, cutText 0 2)
  atspi_driver.py call PATH METHOD ARG...
                                       a Text method (getCharacterAtOffset 3)
  atspi_driver.py events COUNT KIND    prints "ready", then the first COUNT events of KIND (those
                                       heard within the patience)

PATH names objects by their names from the main window down (from another window with its
name or role and ":" before it), "/" between them, each step
searching the whole subtree below the last ("Editar/Recortar"). The program is waited for.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

PATIENCE = 20


def application():
    deadline = time.time() + PATIENCE
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "Comandos" and app.childCount > 0:
                return app
        time.sleep(0.1)
    sys.exit("the program is not on the accessibility bus")


def window(name=None, patience=PATIENCE):
    deadline = time.time() + patience
    while True:
        app = application()
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if name is None or (frame is not None and name in (frame.name, frame.getRoleName())):
                return frame
        if time.time() > deadline:
            sys.exit("no window %s" % name)
        time.sleep(0.1)


def find(root, name):
    if root.name == name:
        return root
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        found = find(child, name)
        if found is not None:
            return found
    return None


def find_path(path, patience=PATIENCE):
    deadline = time.time() + patience
    while True:
        frame, _, steps = path.rpartition(":")
        node = window(frame or None, patience)
        for name in steps.split("/"):
            node = find(node, name) if node is not None else None
        if node is not None or time.time() > deadline:
            return node
        time.sleep(0.1)


def states(node):
    return sorted(pyatspi.stateToString(s) for s in node.getState().getStates())


def print_tree(node, depth=0):
    print("  " * depth + "%s %r" % (node.getRoleName(), node.name))
    for i in range(node.childCount):
        print_tree(node.getChildAtIndex(i), depth + 1)


def info(node):
    print("role: %s" % node.getRoleName())
    print("name: %s" % node.name)
    print("description: %s" % node.description)
    print("states: %s" % " ".join(states(node)))
    try:
        action = node.queryAction()
        print("action: %s" % action.getName(0))
        print("keybinding: %s" % action.getKeyBinding(0))
    except NotImplementedError:
        print("action:")
    relations = []
    for relation in node.getRelationSet():
        for i in range(relation.getNTargets()):
            kind = pyatspi.relationToString(relation.getRelationType())
            relations.append("%s %s" % (kind, relation.getTarget(i).name))
    print("relations: %s" % ", ".join(relations))


def text(node):
    t = node.queryText()
    selections = [t.getSelection(i) for i in range(t.getNSelections())]
    print("text: %s" % t.getText(0, -1))
    print("caret: %d" % t.caretOffset)
    print("selections: %s" % " ".join("%d-%d" % s for s in selections))


def arguments(args):
    return [int(a) if a.lstrip("-").isdigit() else a for a in args]


def edit(node, method, args):
    print(getattr(node.queryEditableText(), method)(*arguments(args)))


def call(node, method, args):
    print(getattr(node.queryText(), method)(*arguments(args)))


def events(count, kind):
    heard_count = [0]

    def heard(event):
        if kind.startswith("object:state-changed") and event.detail1 != 1:
            return
        print("%s %s %r" % (event.type, event.source.getRoleName(), event.source.name), flush=True)
        heard_count[0] += 1
        if heard_count[0] == count:
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(heard, kind)
    # A call answered after the listener's registration: the bus has it when "ready" is read.
    application()
    print("ready", flush=True)
    GLib.timeout_add(PATIENCE * 1000, pyatspi.Registry.stop)
    pyatspi.Registry.start()


def main(argv):
    command = argv[1]
    if command == "windows":
        app = application()
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            print("%s %r" % (frame.getRoleName(), frame.name))
    elif command == "tree":
        print_tree(window(argv[2] if len(argv) > 2 else None))
    elif command in ("info", "do", "text", "edit", "call"):
        node = find_path(argv[2])
        if node is None:
            sys.exit("no object %s" % argv[2])
        if command == "info":
            info(node)
        elif command == "text":
            text(node)
        elif command == "edit":
            edit(node, argv[3], argv[4:])
        elif command == "call":
            call(node, argv[3], argv[4:])
        else:
            print(node.queryAction().doAction(0))
    elif command == "events":
        events(int(argv[2]), argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
