#!/usr/bin/python3
"""Both programs as a screen reader meets them over AT-SPI, on a display of their own (Xvfb).

Run inside a private session bus: dbus-run-session -- atspi_test.py BUILD_DIR MUSIC_FILE
Every control a person can act on, in every window reached, must have a name; the player's Play
button, pressed through AT-SPI, must start the file.
"""
import os
import subprocess
import sys
import time

import pyatspi

TIMEOUT = float(os.environ.get("ATSPI_TEST_TIMEOUT", "60"))

# Roles a person acts on even where a toolkit lists no action for them.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_TOGGLE_BUTTON,
}
ROLE_NAMES = {pyatspi.ROLE_PUSH_BUTTON: "push button", pyatspi.ROLE_CHECK_BOX: "check box",
              pyatspi.ROLE_COMBO_BOX: "combo box", pyatspi.ROLE_TEXT: "text", pyatspi.ROLE_SCROLL_BAR: "scroll bar",
              pyatspi.ROLE_LIST: "list", pyatspi.ROLE_IMAGE: "image", pyatspi.ROLE_PROGRESS_BAR: "progress bar",
              pyatspi.ROLE_MENU_ITEM: "menu item"}
# Actions every focusable widget has; they alone do not make something a control.
PASSIVE_ACTIONS = {"SetFocus", "setFocus", "Set Focus"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def wait_for(what, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # the tree changes while it is read; ask again
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError("timed out waiting for " + what)
        time.sleep(0.05)


def children(acc):
    try:
        return [c for c in acc if c is not None]
    except Exception:
        return []


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def action_names(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do_action(acc, name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise AssertionError("%s has no action %s (has %s)" % (describe(acc), name, action_names(acc)))


# True when the control offers no action and asking for its first one fails (the bridge answers an
# action it does not find with an error).
def action_refused(acc):
    action = acc.queryAction()
    if action.nActions != 0:
        return False
    try:
        return not action.doAction(0)
    except Exception:
        return True


def describe(acc):
    return "%s %r" % (acc.getRoleName(), acc.name)


def application(name):
    def probe():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
    return wait_for("application " + name, probe)


def frame(app, title):
    def probe():
        for window in children(app):
            if window.name == title and showing(window):
                return window
    return wait_for("window " + repr(title), probe)


def find(window, role, name):
    def probe():
        for acc in walk(window):
            if acc.getRole() == role and acc.name == name and showing(acc):
                return acc
    return wait_for("%s %r" % (ROLE_NAMES.get(role, role), name), probe)


def check_every_control_named(window, where):
    """A control is what a person acts on: a control role, or any action beyond taking the focus."""
    checked = 0
    for acc in walk(window):
        if acc is window or not showing(acc):
            continue
        actions = [a for a in action_names(acc) if a not in PASSIVE_ACTIONS]
        if acc.getRole() not in CONTROL_ROLES and not actions:
            continue
        checked += 1
        if not acc.name.strip():
            parent = acc.parent
            fail("%s: unnamed %s (actions %s) in %s" % (where, acc.getRoleName(), actions,
                                                        describe(parent) if parent else "?"))
    print("%s: %d controls checked" % (where, checked), flush=True)


def expect(window, role, name, where):
    try:
        return find(window, role, name)
    except TimeoutError:
        fail("%s: no %s named %r" % (where, ROLE_NAMES.get(role, role), name))


class Program:
    def __init__(self, build, name, args, env):
        self.process = subprocess.Popen([os.path.join(build, name)] + args, cwd=build, env=env)
        self.name = name

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def start_display():
    """Xvfb on the first free display; it writes the number to a pipe once it accepts clients."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        number = pipe.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode()


def test_game(build, env):
    game = Program(build, "rinkulo", [], env)
    try:
        app = application("rinkulo")
        main = frame(app, "Rinkulo: By Dizzlewick")
        for role, name in [(pyatspi.ROLE_SCROLL_BAR, "CPU skill"), (pyatspi.ROLE_COMBO_BOX, "Opponent"),
                           (pyatspi.ROLE_CHECK_BOX, "Options"), (pyatspi.ROLE_IMAGE, "Table"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Mullo"), (pyatspi.ROLE_LIST, "Games")]:
            expect(main, role, name, "game window")
        check_every_control_named(main, "game window")

        # The options panel, folded out through its check box.
        do_action(find(main, pyatspi.ROLE_CHECK_BOX, "Options"), "Toggle")
        for name in ["Background Colour", "Paddle Colour", "Puck Colour"]:
            box = expect(main, pyatspi.ROLE_COMBO_BOX, name, "options")
            # The typed field of an editable box goes by the box's name.
            for acc in walk(box) if box else []:
                if acc.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and acc.name != name:
                    fail("options: the field of %r is named %r" % (name, acc.name))
        expect(main, pyatspi.ROLE_CHECK_BOX, "Paddle Free", "options")
        check_every_control_named(main, "options")

        # The login window, opened and completed through AT-SPI alone.
        do_action(find(main, pyatspi.ROLE_PUSH_BUTTON, "Login"), "Press")
        login = frame(app, "Login As")
        name_box = expect(login, pyatspi.ROLE_TEXT, "Nick Name", "login")
        check_every_control_named(login, "login")
        name_box.queryEditableText().setTextContents("Tester")
        character = find(login, pyatspi.ROLE_PUSH_BUTTON, "Chef")
        do_action(character, "Press")
        do_action(find(login, pyatspi.ROLE_PUSH_BUTTON, "Apply"), "Press")
        do_action(find(login, pyatspi.ROLE_PUSH_BUTTON, "Close"), "Press")
        wait_for("the login window to close",
                 lambda: all(w.name != "Login As" or not showing(w) for w in children(app)))

        # About, from the Help menu that logging in enabled.
        help_menu = find(main, pyatspi.ROLE_MENU_ITEM, "Help")
        wait_for("the Help menu enabled", lambda: help_menu.getState().contains(pyatspi.STATE_ENABLED))
        do_action(help_menu, "ShowMenu")
        about_item = find(app, pyatspi.ROLE_MENU_ITEM, "About")
        do_action(about_item, action_names(about_item)[0])
        about = frame(app, "About Pomella")
        expect(about, pyatspi.ROLE_PUSH_BUTTON, "Author's photo", "about")
        check_every_control_named(about, "about")
    finally:
        game.stop()


def test_player(build, env, music):
    player = Program(build, "tunebox", [music], env)
    try:
        app = application("tunebox")
        window = frame(app, "Dizzlewick's Tunebox ")
        for role, name in [(pyatspi.ROLE_SCROLL_BAR, "Volume"), (pyatspi.ROLE_SCROLL_BAR, "Balance"),
                           (pyatspi.ROLE_PROGRESS_BAR, "Position")]:
            expect(window, role, name, "player")
        for name in ["Play", "Pause", "Stop", "Back 5 seconds", "Forward 5 seconds", "Open a music file",
                     "Minimise", "Close"]:
            expect(window, pyatspi.ROLE_PUSH_BUTTON, name, "player")
        check_every_control_named(window, "player")


        position = find(window, pyatspi.ROLE_PROGRESS_BAR, "Position").queryValue()
        do_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "Stop"), "Press")
        wait_for("the position back at 0", lambda: position.currentValue == 0)
        time.sleep(0.5)
        if position.currentValue != 0:
            fail("player: the position moves while stopped")
        do_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "Play"), "Press")
        try:
            wait_for("the position to move once Play is pressed", lambda: position.currentValue > 0.2)
        except TimeoutError as e:
            fail("player: " + str(e))

        # While the Open dialog is up, a press on the window it blocks fails and opens nothing more,
        # as a click there would.
        opener = find(window, pyatspi.ROLE_PUSH_BUTTON, "Open a music file")
        do_action(opener, "Press")
        dialogs = lambda: [w for w in children(app) if w.getRole() == pyatspi.ROLE_DIALOG and showing(w)]
        dialog = wait_for("the Open dialog", lambda: next(iter(dialogs()), None))
        for _ in range(2):
            if not action_refused(opener):
                fail("player: Press reached the window past the Open dialog")
        time.sleep(0.5)
        if len(dialogs()) != 1:
            fail("player: %d Open dialogs after three presses" % len(dialogs()))
        do_action(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
        wait_for("the Open dialog to close", lambda: not dialogs() or None)
        wait_for("Press offered again", lambda: action_names(opener) or None)
    finally:
        player.stop()


def main():
    build, music = sys.argv[1], sys.argv[2]
    server, display = start_display()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    env.pop("WAYLAND_DISPLAY", None)
    try:
        test_game(build, env)
        test_player(build, env, music)
    except TimeoutError as e:
        fail(str(e))
    finally:
        server.terminate()
        server.wait()
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("all named; Play plays")
    return 0


if __name__ == "__main__":
    sys.exit(main())
