#!/usr/bin/python3
"""Both programs as a screen reader meets them over AT-SPI, on a display of their own (Xvfb).

Run inside a private session bus: dbus-run-session -- atspi_test.py BUILD_DIR MUSIC_FILE
Every window reached is a frame or a dialog whose controls come top to bottom; every control a person
can act on has a name, no two buttons of a window share one, a scroll bar reads as its readout, a
read-only text is not editable and a window has at most one default button. The player's Play button,
pressed through AT-SPI, must start the file, its repeat button is a toggle, and while the Open dialog is
up nothing in the player's window offers an action.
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


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.y, box.x


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def states(acc):
    return acc.getState()


def check_reading_order(window, where):
    """The window's own children, as a screen reader walks them, lie top to bottom, left to right."""
    places = [(extents(c), describe(c)) for c in children(window) if showing(c)]
    for (before, first), (after, second) in zip(places, places[1:]):
        if after < before:
            fail("%s: %s at %s comes before %s at %s" % (where, first, before, second, after))


def check_scroll_bars(window, where):
    """A scroll bar's text is its readout's caption, and a readout in numbers is its value."""
    for acc in walk(window):
        if acc.getRole() != pyatspi.ROLE_SCROLL_BAR or not showing(acc):
            continue
        value = acc.queryValue()
        text = text_of(acc)
        if not text:
            fail("%s: %s has no text" % (where, describe(acc)))
            continue
        if not value.minimumValue <= value.currentValue <= value.maximumValue:
            fail("%s: %s reads %r outside %r to %r" % (where, describe(acc), value.currentValue,
                                                        value.minimumValue, value.maximumValue))
        try:
            number = float(text)
        except ValueError:
            continue
        if number != value.currentValue:
            fail("%s: %s says %r but reads %r" % (where, describe(acc), text, value.currentValue))


def check_states(window, where, distinct_names):
    """Read-only texts are not editable; one default button at most; with `distinct_names`, no two
    buttons share a name (the player's drawn title bar and its skin each have a Close that closes)."""
    defaults = []
    names = {}
    for acc in walk(window):
        if acc is window or not showing(acc):
            continue
        role, state = acc.getRole(), states(acc)
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and state.contains(pyatspi.STATE_READ_ONLY) \
                and state.contains(pyatspi.STATE_EDITABLE):
            fail("%s: %s is read only yet says it is editable" % (where, describe(acc)))
        if role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON):
            if distinct_names and acc.name in names:
                fail("%s: two buttons named %r" % (where, acc.name))
            names[acc.name] = acc
            if state.contains(pyatspi.STATE_IS_DEFAULT):
                defaults.append(acc.name)
    if len(defaults) > 1:
        fail("%s: %d default buttons %s" % (where, len(defaults), defaults))


def check_window(window, where, distinct_names=True):
    """What every window of ours must say of itself and its controls."""
    if window.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG):
        fail("%s: the window is a %s, not a frame or a dialog" % (where, window.getRoleName()))
    check_every_control_named(window, where)
    check_reading_order(window, where)
    check_scroll_bars(window, where)
    check_states(window, where, distinct_names)


def expect_state(acc, state, on, where):
    try:
        wait_for("%s %s %s" % (describe(acc), "to be" if on else "not to be", pyatspi.stateToString(state)),
                 lambda: states(acc).contains(state) == on)
    except TimeoutError as e:
        fail("%s: %s" % (where, e))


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
        check_window(main, "game window")
        skill = find(main, pyatspi.ROLE_SCROLL_BAR, "CPU skill")
        if text_of(skill) != "50" or skill.queryValue().currentValue != 50:
            fail("game window: the skill bar reads %r" % text_of(skill))

        # The options panel, folded out through its check box.
        do_action(find(main, pyatspi.ROLE_CHECK_BOX, "Options"), "Toggle")
        for name in ["Background Colour", "Paddle Colour", "Puck Colour"]:
            box = expect(main, pyatspi.ROLE_COMBO_BOX, name, "options")
            # The typed field of an editable box goes by the box's name.
            for acc in walk(box) if box else []:
                if acc.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and acc.name != name:
                    fail("options: the field of %r is named %r" % (name, acc.name))
        expect(main, pyatspi.ROLE_CHECK_BOX, "Paddle Free", "options")
        check_window(main, "options")

        # The login window, opened and completed through AT-SPI alone.
        do_action(find(main, pyatspi.ROLE_PUSH_BUTTON, "Login"), "Press")
        login = frame(app, "Login As")
        name_box = expect(login, pyatspi.ROLE_TEXT, "Nick Name", "login")
        check_window(login, "login")
        name_box.queryEditableText().setTextContents("Tester")
        # Mullo, as the default opponent is: the two pictures must still be told apart.
        character = find(login, pyatspi.ROLE_PUSH_BUTTON, "Mullo")
        do_action(character, "Press")
        do_action(find(login, pyatspi.ROLE_PUSH_BUTTON, "Apply"), "Press")
        close = find(login, pyatspi.ROLE_PUSH_BUTTON, "Close")
        expect_state(close, pyatspi.STATE_IS_DEFAULT, True, "login")
        check_window(login, "login, named")
        do_action(close, "Press")
        wait_for("the login window to close",
                 lambda: all(w.name != "Login As" or not showing(w) for w in children(app)))

        for name in ["Mullo, your character", "Mullo, opponent"]:
            if not any(acc.name == name and showing(acc) for acc in walk(main)):
                fail("game window: no picture named %r" % name)
        check_window(main, "game window, logged in")

        # About, from the Help menu that logging in enabled.
        help_menu = find(main, pyatspi.ROLE_MENU_ITEM, "Help")
        wait_for("the Help menu enabled", lambda: help_menu.getState().contains(pyatspi.STATE_ENABLED))
        do_action(help_menu, "ShowMenu")
        about_item = find(app, pyatspi.ROLE_MENU_ITEM, "About")
        do_action(about_item, action_names(about_item)[0])
        about = frame(app, "About Pomella")
        expect(about, pyatspi.ROLE_PUSH_BUTTON, "Author's photo", "about")
        check_window(about, "about")
        version = expect(about, pyatspi.ROLE_TEXT, "Version", "about")
        if version:
            expect_state(version, pyatspi.STATE_READ_ONLY, True, "about")
            expect_state(version, pyatspi.STATE_EDITABLE, False, "about")
        ok = expect(about, pyatspi.ROLE_PUSH_BUTTON, "OK", "about")
        if ok:
            expect_state(ok, pyatspi.STATE_IS_DEFAULT, True, "about")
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
        check_window(window, "player", distinct_names=False)

        # The bars read and move in their readouts' terms.
        volume = find(window, pyatspi.ROLE_SCROLL_BAR, "Volume")
        balance = find(window, pyatspi.ROLE_SCROLL_BAR, "Balance")
        for bar, text, value in [(volume, "100", 100), (balance, "Center", None)]:
            if text_of(bar) != text or (value is not None and bar.queryValue().currentValue != value):
                fail("player: %s reads %r, %r" % (describe(bar), text_of(bar),
                                                  bar.queryValue().currentValue))
        volume.queryValue().currentValue = 50
        try:
            wait_for("the volume readout at 50", lambda: text_of(volume) == "50")
            find(window, pyatspi.ROLE_LABEL, "50")
        except TimeoutError as e:
            fail("player: " + str(e))
        balance.queryValue().currentValue = balance.queryValue().minimumValue
        try:
            wait_for("the balance readout at Left", lambda: text_of(balance) == "Left")
        except TimeoutError as e:
            fail("player: " + str(e))
        balance.queryValue().currentValue = 0
        volume.queryValue().currentValue = 100
        check_scroll_bars(window, "player, moved")

        # The repeat button is a toggle whose state is the repeat mode's.
        repeat = expect(window, pyatspi.ROLE_CHECK_BOX, "Repeat on or off", "player")
        if repeat:
            expect_state(repeat, pyatspi.STATE_CHECKED, False, "player")
            do_action(repeat, "Toggle")
            expect_state(repeat, pyatspi.STATE_CHECKED, True, "player")
            do_action(repeat, "Toggle")
            expect_state(repeat, pyatspi.STATE_CHECKED, False, "player")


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
        # Nothing in the blocked window offers an action: not the drawn title bar's Close, not a bar's
        # Increase or Decrease.
        for acc in walk(window):
            if showing(acc) and action_names(acc):
                fail("player: %s offers %s past the Open dialog" % (describe(acc), action_names(acc)))
        if not action_refused(find(window, pyatspi.ROLE_PUSH_BUTTON, "Close")):
            fail("player: the title bar's Close acted past the Open dialog")
        if player.process.poll() is not None:
            fail("player: quit from behind the Open dialog")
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
    print("every window described as it is; Play plays")
    return 0


if __name__ == "__main__":
    sys.exit(main())
