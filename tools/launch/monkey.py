#!/usr/bin/env python3
"""Random keys and clicks into the running application, for as long as asked, to shake out crashes,
sanitizer reports and hangs that no scripted check thought of.

    run_under_xvfb dbus-run-session -- monkey.py PATH/TO/VELMO [--seconds 600] [--seed N] [--fail-on-warnings]
        [--stall-limit-ms 1000] [--scenes mail,labels] [--keep-log FILE]

The time is shared between scenes, each a start of the application: "mail" on the practice
mailbox, "labels" on an invented account whose Gmail labels await their review, opened on
Settings ▸ Accounts with the labels list. Each run starts with a fresh home and VELMO_DEBUG_TIMING
set (the application then logs each main-loop stall as it ends) and VELMO_DEBUG_LAYOUT (a toolkit warning
of a widget drawn without a current allocation is then followed by the widget's parent chain, which the
failure's excerpt shows), waits for its first thread row, then sends
random keys (letters, digits, arrows, Return, Escape, Tab, Ctrl+Z, the space bar, the triage keys)
and clicks, right-clicks, double-clicks and drags at random points of its window through xdotool.
Now and then it opens a door instead: the keys that open one of the scene's windows (the composer,
a reply or a forward, the palette, the settings, the snooze, space, send-later and account trays,
the search field), doors not yet seen open first. The first time a door's window shows, read in
the accessibility tree, it counts as reached; a door whose window never showed in three tries, or
one never tried in its scene's time, fails the run, and the summary lists the windows reached. The stalls while the tree is read are the
reader's own load, and are not judged.
Ctrl+Q and Ctrl+W are never sent; a run the monkey still ends (through the primary menu's Quit or
the window's close button) is started again and counted. So is a run whose input removed every
account it signed in (the labels scene's one account, through its Remove button and Return on the
question): without an account no new mail can be written, so the composer's door could only fail.
Every few seconds the monkey asks the application over the session bus for its actions, which only
an answering main loop can give: no answer within the stall limit plus a margin is a hang.

Fails on a crash, any sanitizer report on standard error, any GLib or GTK critical there, and with
--fail-on-warnings any warning too (those a bare X server or the test environment causes are
counted apart and pass; warnings are always counted and shown), a hang, or a main-loop stall longer than the limit
once input began (less the time the main thread waited for a CPU that other processes held, which the
application logs beside each stall; both are printed); the summary counts the criticals and shows the first few, with the input before
the first. Input begins once the application has been free of stalls for 2 s after its first thread
row (the reading pane's web views start after it); start-up's stalls are printed apart. The seed is printed first, so a failing run can be replayed with --seed: the same
seed sends the same actions in the same order.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime, timedelta, timezone

# Keys a person would press over the mailbox: the list's and trays' own keys weigh more.
TRIAGE_KEYS = ["a", "s", "e", "u", "j", "k", "space", "Delete", "Return", "Escape", "ctrl+z", "shift+ctrl+z"]
PLAIN_KEYS = [chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)] + [
    "Up", "Down", "Left", "Right", "Tab", "shift+Tab", "BackSpace", "Home", "End", "Page_Up", "Page_Down",
    "shift+j", "shift+k", "shift+Down", "shift+Up", "question", "slash", "period", "comma", "Menu",
    "ctrl+a", "ctrl+c", "ctrl+f", "ctrl+k", "ctrl+1", "ctrl+2", "ctrl+comma", "F6", "F10",
]
# Keys that end the application or its window without a person meaning to: never sent.
FORBIDDEN_KEYS = {"ctrl+q", "ctrl+w"}

SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer|ThreadSanitizer|UndefinedBehaviorSanitizer)"
    r"|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer")
# A GLib logging domain's warning or critical, as GLib writes it:
# "(velmo:123): Gtk-CRITICAL **: 10:00:00.000: ...", "** (velmo:123): WARNING **: ...".
TOOLKIT_CRITICAL = re.compile(r"^(?:\*\* )?(?:\(\S+:\d+\): )?(?:[\w-]+-)?CRITICAL \*\*: ", re.MULTILINE)
TOOLKIT_WARNING = re.compile(r"^(?:\*\* )?(?:\(\S+:\d+\): )?(?:[\w-]+-)?WARNING \*\*: ", re.MULTILINE)
# Those of the bare X server and the test environment rather than the application: with no window
# manager, a drag on the window's handle can carry the window off the screen, and a menu opened
# there asks for the geometry of no monitor; the test server turns GL off (GDK_DEBUG), which GTK
# says once at the start. Reported with the rest but not failed on.
ENVIRONMENT_CRITICALS = ("gdk_monitor_get_geometry", "GL support disabled via GDK_DEBUG")
# The height of the window's title area (its window handle), in pixels from the window's top.
TITLE_AREA = 56
# The band along the window's edges where a press resizes the window: without a window manager
# GTK resizes it itself, and GTK 4.8 then miscounts its pressed states (a warning on every later
# click, GTK's own, which a plain GTK program shows too). No press lands there.
RESIZE_EDGE = 12
# "main loop stall: 412 ms (300 ms waiting for a CPU), longest 1276 ms"; the wait is absent where the
# kernel keeps no scheduler statistics.
STALL_LINE = re.compile(r"^(\S+Z) notice \[velmo/Budgets\] main loop stall: (\d+) ms"
                        r"(?: \((\d+) ms waiting for a CPU\))?", re.MULTILINE)
FIRST_ROW = "cold start to first thread row"
# The account stack's own lines; the practice mailbox signs in none.
ACCOUNT_SIGNED_IN = re.compile(r"\[velmo/accounts\] Account (\S+) signed in$", re.MULTILINE)
ACCOUNT_REMOVED = re.compile(r"\[velmo/accounts\] Account (\S+) removed$", re.MULTILINE)
# A door reaches a window; its keys start from the list, after Escapes close what was open. A
# window has shown once the accessibility tree holds a node of the marker's role and name (a
# name ending in "*" is a prefix).
CLEAR = ["Escape", "Escape", "Escape"]
DOORS = {
    "composer": (CLEAR + ["c"], ("panel", "New mail")),
    "send-later tray": (CLEAR + ["c", "ctrl+shift+Return"], ("dialog", "Send later")),
    "reply": (CLEAR + ["j", "Return", "r"], ("panel", "Reply")),
    "forward": (CLEAR + ["j", "Return", "f"], ("panel", "Forward")),
    "palette": (CLEAR + ["ctrl+k"], ("dialog", "Command palette")),
    "settings": (CLEAR + ["ctrl+comma"], ("panel", "Settings")),
    "snooze tray": (CLEAR + ["j", "s"], ("dialog", "Snooze")),
    "space tray": (CLEAR + ["j", "space"], ("dialog", "Add to a space")),
    "account tray": (CLEAR + ["g"], ("dialog", "Switch account")),
    "search": (CLEAR + ["slash"], ("panel", "Recent searches")),
}
# Each scene: the application's launch options, the doors its windows are reached by, and what
# shows once it is ready: its first thread row (None), or the window the scene opens on, read in
# the accessibility tree. The labels scene opens on the labels list of Settings ▸ Accounts (a label
# row reads "[News], 29 threads, ..."), whose rows, pickers and rename and merge trays its clicks
# and keys then reach; its doors lead back to the mail.
LABEL_ROW = ("panel", "* threads, *")
SCENES = {
    "mail": ([], ["composer", "send-later tray", "reply", "forward", "palette", "settings", "snooze tray",
                  "space tray", "account tray", "search"], None),
    "labels": (["--fake-account=one filtered", "--settings=accounts"], ["palette", "composer", "settings"],
               LABEL_ROW),
}
# A door's window shown after this many tries, each read for up to the wait, or the door fails.
DOOR_TRIES = 3
DOOR_WAIT_SECONDS = 10


def xdotool(*args, check=False):
    done = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30)
    if check and done.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {done.stderr.strip()}")
    return done.stdout.strip()


class Run:
    """One process of the application, its standard error in a file of the fresh home."""

    def __init__(self, velmo, home, number, arguments):
        self.stderr_path = os.path.join(home, f"stderr-{number}")
        self.stderr = open(self.stderr_path, "w")
        # The accessibility bus is on, as for a person with a screen reader: the doors' windows are
        # read there, and GTK's accessible objects are shaken with the rest.
        self.process = subprocess.Popen([velmo, "--onboarding=never", *arguments], stdout=subprocess.DEVNULL, stderr=self.stderr,
                                        env=dict(os.environ, GTK_A11Y="atspi"))
        self.window = None
        self.arguments = arguments
        self.accounts = AccountsLeft()
        self.accounts_read = 0  # the bytes of standard error read for the accounts, whole lines only

    def lost_every_account(self):
        with open(self.stderr_path, "rb") as f:
            f.seek(self.accounts_read)
            grown = f.read()
        whole = grown[:grown.rfind(b"\n") + 1]
        self.accounts_read += len(whole)
        return self.accounts.read(whole.decode(errors="replace")).none_left()

    def text(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def wait_ready(self, seconds, reader, shown):
        """Whether the window showed its first thread row, or the node `shown` when given, in time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if self.window is None:
                found = xdotool("search", "--onlyvisible", "--pid", self.process.pid, "--name", "^Velmo$")
                self.window = found.splitlines()[0] if found else None
            if self.window and shown is None and FIRST_ROW in self.text():
                return True
            if self.window and shown is not None:
                return self.tree_has(reader, shown, deadline - time.monotonic())
            time.sleep(0.25)
        return False

    def wait_settled(self, quiet, seconds):
        """Waits until no stall was logged for `quiet` seconds (the first thread's pane and its web
        views finish starting after the first row), for up to `seconds`."""
        deadline = time.monotonic() + seconds
        count = -1
        quiet_since = time.monotonic()
        while time.monotonic() < deadline and self.process.poll() is None:
            now_count = len(STALL_LINE.findall(self.text()))
            if now_count != count:
                count, quiet_since = now_count, time.monotonic()
            elif time.monotonic() - quiet_since >= quiet:
                return
            time.sleep(0.25)

    def geometry(self):
        out = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))

    def answers(self, seconds, reader, reading):
        """Whether the main loop answers a call on the session bus within the time. A run given
        launch options keeps off the user's data and does not own the application's name on the
        bus; it is asked over the accessibility bus for its tree, and the time of that read goes to
        `reading` (the reader's load, not judged as a stall)."""
        if self.arguments:
            start = datetime.now(timezone.utc)
            try:
                done = subprocess.run([reader, "tree", "--no-extents", str(self.process.pid), str(max(1, int(seconds)))],
                                      capture_output=True, text=True, timeout=seconds + 5)
            except subprocess.TimeoutExpired:
                return False
            finally:
                reading.append((start, datetime.now(timezone.utc)))
            return done.returncode == 0 and bool(done.stdout.strip())
        try:
            done = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "app.velmo.Velmo", "--object-path", "/app/velmo/Velmo",
                 "--method", "org.gtk.Actions.List", "--timeout", str(max(1, int(seconds)))],
                capture_output=True, text=True, timeout=seconds + 5)
        except subprocess.TimeoutExpired:
            return False
        return done.returncode == 0

    def tree_has(self, reader, marker, seconds):
        """Whether the accessibility tree shows a node of the marker's role and name within the time."""
        role, name = marker
        pattern = re.compile(re.escape(name).replace(r"\*", ".*") + "$")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.process.poll() is None:
            try:
                done = subprocess.run([reader, "tree", "--no-extents", str(self.process.pid), "8"],
                                      capture_output=True, text=True, timeout=15)
            except subprocess.TimeoutExpired:
                continue  # a busy bus: read again while time is left
            for line in done.stdout.splitlines():
                fields = line.split("\t")
                if len(fields) > 2 and fields[1] == role and pattern.match(fields[2]):
                    return True
            time.sleep(0.3)
        return False

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()


class AccountsLeft:
    """The accounts a run's log says it signed in and removed, read as the log grows."""

    def __init__(self):
        self.signed_in, self.removed = set(), set()

    def read(self, lines):
        self.signed_in.update(ACCOUNT_SIGNED_IN.findall(lines))
        self.removed.update(ACCOUNT_REMOVED.findall(lines))
        return self

    def none_left(self):
        """Whether the run signed in accounts and every one of them was removed since."""
        return bool(self.signed_in) and self.signed_in <= self.removed


def act(rng, run, counts, actions):
    """One random action: mostly keys, then clicks, now and then a drag. Each is noted in `actions`
    with the time it was sent."""
    choice = rng.random()
    actions.append((datetime.now(timezone.utc), ""))
    if choice < 0.62:
        key = rng.choice(TRIAGE_KEYS) if rng.random() < 0.5 else rng.choice(PLAIN_KEYS)
        assert key not in FORBIDDEN_KEYS
        actions[-1] = (actions[-1][0], f"key {key}")
        xdotool("key", key)
        counts["keys"] += 1
        return
    width, height = run.geometry()
    if width <= 2 * RESIZE_EDGE or height <= 2 * RESIZE_EDGE:
        return
    x, y = rng.randrange(RESIZE_EDGE, width - RESIZE_EDGE), rng.randrange(RESIZE_EDGE, height - RESIZE_EDGE)
    if choice < 0.90:
        button = 3 if rng.random() < 0.15 else 1
        repeat = 2 if button == 1 and rng.random() < 0.15 else 1
        actions[-1] = (actions[-1][0], f"click {button} x{repeat} at {x},{y}")
        xdotool("mousemove", "--window", run.window, x, y, "click", "--repeat", repeat, button)
        counts["clicks"] += 1
        return
    # A drag in a few steps, as a hand moves: swipes on rows, columns' dividers, threads onto places.
    # None starts on the title area: moving the window is the window manager's, and without one GTK
    # moves it itself, off the screen and with its pressed states miscounted (warnings of its own).
    if y < TITLE_AREA < height - RESIZE_EDGE:
        y = rng.randrange(TITLE_AREA, height - RESIZE_EDGE)
    to_x, to_y = rng.randrange(width), rng.randrange(height)
    actions[-1] = (actions[-1][0], f"drag {x},{y} to {to_x},{to_y}")
    xdotool("mousemove", "--window", run.window, x, y, "mousedown", 1)
    for step in range(1, 6):
        xdotool("mousemove", "--window", run.window, x + (to_x - x) * step // 5, y + (to_y - y) * step // 5)
        time.sleep(0.02)
    xdotool("mouseup", 1)
    counts["drags"] += 1


class Doors:
    """The scene's doors: which were tried and which windows were reached."""

    def __init__(self, reader):
        self.reader = reader
        self.tries = {}
        self.reached = set()
        self.reading = []  # (start, end) UTC datetimes of the tree reads, whose stalls are the reader's

    def open(self, rng, run, scene, counts, actions):
        names = SCENES[scene][1]
        waiting = [name for name in names if (scene, name) not in self.reached]
        name = rng.choice(waiting or names)
        keys, marker = DOORS[name]
        actions.append((datetime.now(timezone.utc), f"door {name}: {' '.join(keys)}"))
        for key in keys:
            xdotool("key", key)
            time.sleep(0.15)
        counts["doors"] += 1
        if (scene, name) in self.reached:
            return
        self.tries[(scene, name)] = self.tries.get((scene, name), 0) + 1
        start = datetime.now(timezone.utc)
        if run.tree_has(self.reader, marker, DOOR_WAIT_SECONDS):
            self.reached.add((scene, name))
        self.reading.append((start, datetime.now(timezone.utc)))

    def failed(self, scenes):
        """The doors whose windows never showed: tried often enough, or never tried at all."""
        return [f"{name} ({scene}), tried {self.tries.get((scene, name), 0)} times" for scene in scenes
                for name in SCENES[scene][1]
                if (scene, name) not in self.reached and (self.tries.get((scene, name), 0) >= DOOR_TRIES
                                                          or self.tries.get((scene, name), 0) == 0)]

    def during_reading(self, end_time, ms):
        start_time = end_time - timedelta(milliseconds=ms)
        return any(start_time <= read_end and read_start <= end_time for read_start, read_end in self.reading)


def stalls_after(text, since):
    """The stalls logged at or after `since` (a UTC datetime): their ends, milliseconds and the
    milliseconds of them the main thread spent waiting for a CPU."""
    found = []
    for line in text.splitlines():
        match = STALL_LINE.match(line)
        if not match:
            continue
        stamp = datetime.strptime(match.group(1), "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=timezone.utc)
        if stamp >= since:
            found.append((stamp, int(match.group(2)), int(match.group(3) or 0)))
    return found


class ServerWaits:
    """The X server's time waiting for a CPU, sampled every 20 ms from its scheduler statistics. The
    application's synchronous requests (a drag's, say) wait on the server, so a server starved of a
    CPU by other processes stalls the main loop without the main thread itself waiting for one."""

    def __init__(self, pid):
        self.path = f"/proc/{pid}/schedstat" if pid else None
        self.samples = []  # (UTC datetime, seconds waited so far)
        self.stopping = threading.Event()
        if self.path and os.path.exists(self.path):
            threading.Thread(target=self.sample, daemon=True).start()

    def sample(self):
        while not self.stopping.wait(0.02):
            try:
                with open(self.path) as stats:
                    waited = int(stats.read().split()[1]) / 1e9
            except (OSError, ValueError, IndexError):
                return  # the server ended, or the kernel keeps no statistics: nothing to subtract
            self.samples.append((datetime.now(timezone.utc), waited))

    def waited_ms(self, start, end):
        """The milliseconds it waited between the samples around the two moments; 0 without them."""
        before = [waited for stamp, waited in self.samples if stamp <= start]
        after = [waited for stamp, waited in self.samples if stamp >= end]
        return int((after[0] - before[-1]) * 1000) if before and after else 0

    def stop(self):
        self.stopping.set()


def toolkit_criticals(text, warnings=False):
    """The GLib and GTK critical lines in the text (and the warning lines, when asked): those our
    code answers for, and those of the bare X server and the test environment."""
    ours, environment = [], []
    for line in text.splitlines():
        if TOOLKIT_CRITICAL.match(line) or (warnings and TOOLKIT_WARNING.match(line)):
            (environment if any(known in line for known in ENVIRONMENT_CRITICALS) else ours).append(line)
    return ours, environment


def actions_before_critical(line, actions):
    """The last few actions sent in the two seconds before the critical, which GLib stamps with the
    local time of day."""
    match = re.search(r"(?:CRITICAL|WARNING) \*\*: (\d\d:\d\d:\d\d\.\d+):", line)
    if not match:
        return []
    at = datetime.strptime(match.group(1), "%H:%M:%S.%f").time()
    before = []
    for sent, what in actions:
        local = sent.astimezone()
        stamp = datetime.combine(local.date(), at, local.tzinfo)
        if stamp - timedelta(seconds=2) <= local <= stamp:
            before.append(what)
    return before[-6:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("velmo")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--stall-limit-ms", type=int, default=1000)
    parser.add_argument("--pause-ms", type=int, default=120, help="mean pause between actions")
    parser.add_argument("--keep-log", help="copy the application's standard error here")
    parser.add_argument("--fail-on-warnings", action="store_true", help="fail on the toolkit's warnings too")
    parser.add_argument("--scenes", default="mail,labels", help="the scenes to share the time, in turn")
    parser.add_argument("--door-share", type=float, default=0.1, help="the share of actions that open a door")
    options = parser.parse_args()
    scenes = options.scenes.split(",")
    unknown = [scene for scene in scenes if scene not in SCENES]
    if unknown:
        parser.error(f"unknown scene {', '.join(unknown)}: the scenes are {', '.join(SCENES)}")
    reader = os.path.join(os.path.dirname(os.path.abspath(options.velmo)), "accessible_reader")
    if not os.access(reader, os.X_OK):
        parser.error(f"no {reader}: build the accessible_reader target")
    seed = options.seed if options.seed is not None else random.SystemRandom().randrange(2**32)
    print(f"monkey: seed {seed} (replay with --seed {seed}), {options.seconds:.0f} s", flush=True)
    rng = random.Random(seed)

    home = tempfile.mkdtemp(prefix="velmo-monkey.")
    os.environ.update(HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                      XDG_CACHE_HOME=f"{home}/cache", VELMO_DEBUG_TIMING="1",
                      VELMO_DEBUG_LAYOUT="1")
    # A sanitizer report ends the run at once, and is read from standard error. Leaks are not
    # judged, since the process is ended from outside, so the slow unwinder the leak suppressions
    # need is left off: it would lengthen every stall.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0:fast_unwind_on_malloc=1"
    os.environ["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:" + os.environ.get("UBSAN_OPTIONS", "")

    server = ServerWaits(os.environ.get("VELMO_X_SERVER_PID"))
    counts = {"keys": 0, "clicks": 0, "drags": 0, "doors": 0, "restarts": 0, "accounts removed": 0}
    doors = Doors(reader)
    actions = []
    failures = []
    startup_stalls = []
    input_stalls = []
    texts = []
    run_number = 0
    run = None
    scene_index = 0
    scene_end = None
    probe_every = 5.0
    try:
        # Each scene has its share of the input time, counted from its first input; a run that quits
        # early starts its scene again.
        while not failures and scene_index < len(scenes):
            scene = scenes[scene_index]
            run_number += 1
            run = Run(options.velmo, home, run_number, SCENES[scene][0])
            if not run.wait_ready(120, reader, SCENES[scene][2]):
                failures.append(f"run {run_number} ({scene}): no window showing "
                                f"{SCENES[scene][2] or 'a first thread row'} within 120 s")
                break
            run.wait_settled(2.0, 60)
            if SCENES[scene][2] is not None:
                doors.reached.add((scene, "start on " + " ".join(SCENES[scene][0])))
            began = datetime.now(timezone.utc)
            xdotool("windowfocus", "--sync", run.window)
            if scene_end is None:
                scene_end = time.monotonic() + options.seconds / len(scenes)
            next_probe = time.monotonic() + probe_every
            while time.monotonic() < scene_end:
                if run.process.poll() is not None:
                    break
                if run.lost_every_account():
                    counts["accounts removed"] += 1
                    break
                if rng.random() < options.door_share:
                    doors.open(rng, run, scene, counts, actions)
                else:
                    act(rng, run, counts, actions)
                time.sleep(rng.expovariate(1000.0 / options.pause_ms))
                if time.monotonic() >= next_probe:
                    next_probe = time.monotonic() + probe_every
                    if run.process.poll() is None and not run.answers(options.stall_limit_ms / 1000.0 + 4, reader, doors.reading):
                        # A click on the window's close button quits, and a quitting run stops
                        # answering while its pools shut down: only one that goes on is stuck.
                        try:
                            run.process.wait(timeout=10)
                        except subprocess.TimeoutExpired:
                            failures.append(f"run {run_number}: the main loop did not answer on the session bus")
                        break
            if run.process.poll() is None and not failures and not run.answers(options.stall_limit_ms / 1000.0 + 4, reader, doors.reading):
                failures.append(f"run {run_number}: the main loop did not answer at the end")
            status = run.process.poll()
            text = run.text()
            if status is not None and status != 0:
                failures.append(f"run {run_number}: ended with status {status}")
            elif status == 0 and time.monotonic() < scene_end:
                counts["restarts"] += 1  # the menu's Quit or the close button, clicked at random
            run.stop()
            text = run.text()
            texts.append(text)
            everything = stalls_after(text, datetime.min.replace(tzinfo=timezone.utc))
            during = stalls_after(text, began)
            startup_stalls += everything[:len(everything) - len(during)]
            input_stalls += during
            if SANITIZER_REPORT.search(text):
                failures.append(f"run {run_number}: a sanitizer report on standard error")
            if time.monotonic() >= scene_end:
                scene_index += 1
                scene_end = None
    finally:
        if run is not None:
            run.stop()

    # The limit is on the main loop's own time: what it or the X server it waited on waited for a
    # CPU other processes held is their load, not a stall of ours.
    server.stop()

    def server_wait(end_time, ms, wait):
        return min(ms - wait, server.waited_ms(end_time - timedelta(milliseconds=ms), end_time))

    read_stalls = [stall for stall in input_stalls if doors.during_reading(stall[0], stall[1])]
    input_stalls = [stall for stall in input_stalls if not doors.during_reading(stall[0], stall[1])]
    longest = max((ms for _, ms, _ in input_stalls), default=0)
    longest_own = max((ms - wait - server_wait(end_time, ms, wait) for end_time, ms, wait in input_stalls), default=0)
    for end_time, ms, wait in input_stalls:
        served = server_wait(end_time, ms, wait)
        if ms - wait - served > options.stall_limit_ms:
            start_time = end_time - timedelta(milliseconds=ms + 500)
            before = [what for sent, what in actions if start_time <= sent <= end_time]
            failures.append(f"a main loop stall of {ms} ms ({wait} ms waiting for a CPU, {served} ms of the X "
                            f"server's, {ms - wait - served} ms without) "
                            f"ending {end_time:%H:%M:%S.%f}, over {options.stall_limit_ms} ms, after: "
                            f"{'; '.join(before[-6:]) or 'no input'}")
    print(f"monkey: {counts['keys']} keys, {counts['clicks']} clicks, {counts['drags']} drags, "
          f"{counts['doors']} doors, {counts['restarts']} restarts after Quit, {counts['accounts removed']} after "
          "every account was removed")
    reached = sorted(f"{name} ({scene})" for scene, name in doors.reached)
    print(f"monkey: windows reached: {', '.join(reached) or 'none'}")
    if read_stalls:
        print(f"monkey: {len(read_stalls)} stalls while the accessibility tree was read, not judged, the longest "
              f"{max(ms for _, ms, _ in read_stalls)} ms")
    for door in doors.failed(scenes[:scene_index]):
        failures.append(f"the window of the door to the {door} never showed")
    print(f"monkey: longest main loop stall {longest} ms during input, {longest_own} ms less the waits for a CPU "
          f"({len(input_stalls)} over 100 ms), {max((ms for _, ms, _ in startup_stalls), default=0)} ms during "
          f"start-up, {max((ms - wait for _, ms, wait in startup_stalls), default=0)} ms less its wait")
    all_text = "\n".join(texts)
    criticals, environment_criticals = toolkit_criticals(all_text, warnings=options.fail_on_warnings)
    warnings, _ = toolkit_criticals(all_text, warnings=True)
    warnings = [line for line in warnings if line not in criticals and TOOLKIT_WARNING.match(line)]
    if warnings:
        print(f"monkey: {len(warnings)} toolkit warnings (not failed on), the first: {warnings[0]}")
    print(f"monkey: {len(criticals)} toolkit warnings and criticals, {len(environment_criticals)} more from the "
          "X server and the test environment")
    for line in (criticals + environment_criticals)[:5]:
        print(f"monkey:   {line}")
    if criticals:
        failures.append(f"{len(criticals)} toolkit warnings and criticals on standard error, the first after: "
                        f"{'; '.join(actions_before_critical(criticals[0], actions)) or 'no input'}")
    if options.keep_log:
        with open(options.keep_log, "w") as f:
            f.write(all_text)
            f.write("\n".join(f"{sent:%Y-%m-%dT%H:%M:%S.%f} monkey: {what}" for sent, what in actions) + "\n")
    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        lines = all_text.splitlines()
        reported = next((i for i, line in enumerate(lines) if SANITIZER_REPORT.search(line)), None)
        if reported is None:
            reported = next((i for i, line in enumerate(lines) if line in criticals), None)
        print("\n".join(lines[reported:reported + 60] if reported is not None else lines[-20:]))
    shutil.rmtree(home, ignore_errors=True)
    print(f"monkey: seed {seed}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
