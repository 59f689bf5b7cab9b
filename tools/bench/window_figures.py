#!/usr/bin/env python3
"""The window's figures as a person meets them, from cold starts of the real application on the
practice mailbox (the standard 50,000-thread scenario):

    run_under_xvfb dbus-run-session -- window_figures.py PATH/TO/VELMO [--runs 10] [--moves 40]
        [--archives 20] [--opens 100] [--searches 5] [--palettes 20] [--composers 10] [--sends 1]
        [--notifications 3] [--store-searches 4] [--store-threads 50000]

Build it with `scripts/configure release` (the build users run) first: a sanitizer or Debug
build measures the instruments, not the application. Each run starts the application with a fresh
home and VELMO_DEBUG_TIMING set, and reads what it logs:

- cold start to the first thread row: the "cold start to first thread row" line (from the
  process's start until the first row was drawn);
- a J or K move to the selection redrawn: the "JumpSelection" line the jump timer logs at quit,
  over `--moves` presses alternating J and K on the first rows, and the J presses of the opens;
- archive to the list redrawn: the "ActionVisible" line the jump timer logs at quit (from the key's
  handler until the first paint after the list applied the change), over `--archives` presses of
  A on the first rows;
- thread open to its body painted: the "open thread" lines the open timer logs at quit (from the
  key event until the first paint after the pane showed the thread), over `--opens` threads
  opened with Return, closed with Escape and stepped with J;
- the main process's resident memory (VmRSS) after those opens, its web content processes apart;
- a search keystroke to its first results painted: the "SearchQuery" line the jump timer logs
  at quit (from the key's handler until the paint after the new query's first result snapshot),
  over `--searches` queries typed a key at a time into the search field that "/" opens, each
  cleared with Escape (a keystroke too) before the next; a key whose results had not arrived when
  the next key came leaves no sample, so the samples are printed beside the keys sent;
- Ctrl+K to the palette drawn: the "PaletteOpen" line the jump timer logs at quit (from the key's
  handler until the first paint after the palette showed its commands), over `--palettes`
  openings, each closed with Escape;
- the new-mail key to the composer ready for typing, and a key typed into its body to the body
  painted: the "ComposerOpen" and "ComposerKey" lines the jump timer logs at quit (from the key's
  handler until the first paint after the composer's field took the keyboard, or after the body's
  text changed), over `--composers` new mails opened with C, a sentence typed into each body (the
  non-ASCII letters of a person's name among them), each closed with Escape.
- a send to the fake Gmail's receipt after the undo delay: in a run of its own on the two fake
  accounts (`--fake-account=two`), whose mailboxes log each call they receive, `--sends` new mails
  written with C and sent with Ctrl+Return, each from the key until the fake logged its "received
  send" line, less the composer's ten-second undo window.
- a notification's Archive button to the row gone: in a run of its own on the two fake accounts,
  beside python3-dbusmock's notification daemon (started for the run on the session bus), with the
  window left inactive so that new mail is notified, `--notifications` Must-see arrivals delivered
  one at a time by the input script's "fake:deliver"; the daemon reports each one's Archive button
  as pressed, and the "ActionVisible" line the jump timer logs at quit times it from the button's
  activation until the first paint after the list let the row go.
- a search keystroke to its results painted on a stored mailbox: in a run of its own on a
  `--store-fixture` database of `--store-threads` (50,000) generated threads, made once before the
  first run and copied into each run's home, `--store-searches` queries (a word, a sender, a
  phrase, an attachment filter) typed a key at a time as above, read from the "SearchQuery" line.

Each run also prints the share of this machine's busy CPU time its host took back (steal time, from
/proc/stat): on a shared virtual machine a contended host slows every figure, so a set is read
with it.

Keys go through xdotool at a person's pace, each after the previous one's paint had time to land.
A window manager is announced on the server first (tools/xvfb/announce_window_manager.py), as on any
desktop: GTK pays two X round trips a frame on a server without one. `--bare-server` leaves it out.
Prints each run, then the median and the worst over the runs; exits 1 when a run gave no figure.
These are the application's own timers; tools/bench/outside_figures.py measures the window from
outside, through the X server, beside a peer.
"""
import argparse
import calendar
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

COLD_START = re.compile(r"cold start to first thread row: (\d+) ms, (\d+) threads")
ACTIONS = re.compile(r"ActionVisible: (\d+) actions, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
MOVES = re.compile(r"JumpSelection: (\d+) jumps, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
SEARCHES = re.compile(r"SearchQuery: (\d+) jumps, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
RECEIVED_SEND = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+)Z .*fake \S+ received send$", re.M)
# The composer's undo window: a send leaves only once it is over.
UNDO_WINDOW_S = 10
COMPOSER_OPENS = re.compile(r"ComposerOpen: (\d+) jumps, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
COMPOSER_KEYS = re.compile(r"ComposerKey: (\d+) jumps, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
# Typed into each new mail's body, a key at a time.
COMPOSER_TEXT = "Dear Zoë, the minutes are attached."
# A sent mail's text names no attachment, or the send would stop to ask about a missing file.
SEND_TEXT = "Dear Zoë, see you on Tuesday."
PALETTES = re.compile(r"PaletteOpen: (\d+) jumps, median ([\d.]+) ms, p95 ([\d.]+) ms, slowest ([\d.]+) ms")
# Words and filters of the practice mailbox, typed as a person would search it.
SEARCH_QUERIES = ("invoice", "from:ada", "lisbon flights", "signed copy", "dinner friday")
# The same kinds of query over the generated store's words, senders and attachments.
STORE_QUERIES = ("workshop", "from:greta", '"draft of the"', "has:attachment")
STORE_FILE = "fixture.sqlite"
# python3-dbusmock and python3-dbus are the system's packages, whatever python3 runs this.
SYSTEM_PYTHON = "/usr/bin/python3"
ARCHIVES_AT_FAKE = re.compile(r"fake \S+ received modify:arrival-\d+:\+\[\]-\[INBOX\]$", re.M)
OPEN = re.compile(r"open thread: (\d+) messages, (\d+) documents, ([\d.]+) ms, main thread ([\d.]+) ms")
STALL = re.compile(r"main loop stall: (\d+) ms")
RENDERER = re.compile(r"GL draws on the processor \((.*)\): drawing with (\w+)")


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30).stdout.strip()


def wait_for(predicate, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def cpu_times():
    """Busy and stolen CPU time of the whole machine so far, in clock ticks; none without /proc/stat."""
    try:
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
    except (OSError, ValueError):
        return None
    # user nice system idle iowait irq softirq steal: busy is all but idle and iowait.
    user, nice, system, _idle, _iowait, irq, softirq, steal = (fields + [0] * 8)[:8]
    return user + nice + system + irq + softirq + steal, steal


def type_searches(queries, count, pace):
    """Opens the search field and types `count` of the queries a key at a time, each left by
    Escape; returns the keys sent."""
    xdotool("key", "slash")
    time.sleep(pace)
    keys = 0
    for query in (queries * count)[:count]:
        for character in query:
            xdotool("type", "--delay", "0", character)
            keys += 1
            time.sleep(pace)
        xdotool("key", "Escape")
        keys += 1
        time.sleep(pace)
    return keys


def resident_kib(pid, field="VmRSS"):
    """A size of the process's memory from /proc, in KiB: its resident set, or "VmHWM" its peak."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def fresh_home(runtime=False):
    """A new home and the environment that points the application at it."""
    home = tempfile.mkdtemp(prefix="velmo-bench.")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache")
    if runtime:
        env["XDG_RUNTIME_DIR"] = f"{home}/runtime"
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # The renderer a user gets: the test server's forced cairo and disabled GL are taken away, so the
    # application chooses as it does on a desktop (cairo where GL is only a software rasteriser).
    for forced in ("GSK_RENDERER", "GDK_DEBUG"):
        env.pop(forced, None)
    return home, env


def launch(velmo, arguments, home, env):
    """Starts the application with its standard error in the home; the process and a reader of it."""
    log_path = os.path.join(home, "stderr")
    with open(log_path, "w") as log:
        process = subprocess.Popen([velmo, "--onboarding=never", *arguments], stdout=subprocess.DEVNULL, stderr=log,
                                   env=env)

    def text():
        with open(log_path, errors="replace") as f:
            return f.read()

    return process, text


def stop(process, home):
    if process.poll() is None:
        process.kill()
        process.wait()
    shutil.rmtree(home, ignore_errors=True)


def one_run(velmo, number, moves, archives, opens, searches, palettes, composers, pace):
    home, env = fresh_home()
    env["VELMO_DEBUG_TIMING"] = "1"
    process, text = launch(velmo, [], home, env)

    figures = {}
    before = cpu_times()
    try:
        cold = wait_for(lambda: COLD_START.search(text()), 120)
        if not cold:
            raise RuntimeError("no first thread row within 120 s")
        figures["cold_ms"] = int(cold.group(1))
        figures["threads"] = int(cold.group(2))
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 30)
        if not window:
            raise RuntimeError("no window")
        window = window.splitlines()[0]
        # The reading pane and its web views finish starting after the first row: quiet for 1 s.
        last = [len(STALL.findall(text())), time.monotonic()]

        def settled():
            count = len(STALL.findall(text()))
            if count != last[0]:
                last[0], last[1] = count, time.monotonic()
            return time.monotonic() - last[1] >= 1.0

        wait_for(settled, 30)
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "j")
        time.sleep(pace)
        for step in range(moves):
            xdotool("key", "j" if step % 2 == 0 else "k")
            time.sleep(pace)
        for _ in range(archives):
            xdotool("key", "a")
            time.sleep(pace)
        for _ in range(opens):
            for key in ("Return", "Escape", "j"):
                xdotool("key", key)
                time.sleep(pace)
        figures["rss_mib"] = resident_kib(process.pid) / 1024.0
        if searches:
            figures["search_keys"] = type_searches(SEARCH_QUERIES, searches, pace)
            xdotool("key", "Escape")
            time.sleep(pace)
        for _ in range(palettes):
            for key in ("ctrl+k", "Escape"):
                xdotool("key", key)
                time.sleep(pace)
        for _ in range(composers):
            for key in ("c", "Escape", "Escape"):
                xdotool("key", key)
                time.sleep(pace)
            # A reply's keyboard starts in its body, where the sentence is typed.
            for key in ("Return", "r"):
                xdotool("key", key)
                time.sleep(pace)
            for character in COMPOSER_TEXT:
                xdotool("type", "--delay", "0", character)
                time.sleep(pace)
            for key in ("Escape", "Escape", "Escape", "j"):
                xdotool("key", key)
                time.sleep(pace)
        xdotool("key", "ctrl+q")
        if process.wait(60) != 0:
            raise RuntimeError(f"ended with status {process.returncode}")
        report = text()
        actions = ACTIONS.search(report)
        if actions:
            figures["archives"] = int(actions.group(1))
            figures["archive_median_ms"] = float(actions.group(2))
            figures["archive_slowest_ms"] = float(actions.group(4))
        moved = MOVES.search(report)
        if moved:
            figures["moves"] = int(moved.group(1))
            figures["move_median_ms"] = float(moved.group(2))
        searched = SEARCHES.search(report)
        if searched:
            figures["search_samples"] = int(searched.group(1))
            figures["search_median_ms"] = float(searched.group(2))
            figures["search_p95_ms"] = float(searched.group(3))
        opened = PALETTES.search(report)
        if opened:
            figures["palette_samples"] = int(opened.group(1))
            figures["palette_median_ms"] = float(opened.group(2))
            figures["palette_slowest_ms"] = float(opened.group(4))
        for name, pattern in (("composer_open", COMPOSER_OPENS), ("composer_key", COMPOSER_KEYS)):
            found = pattern.search(report)
            if found:
                figures[f"{name}_samples"] = int(found.group(1))
                figures[f"{name}_median_ms"] = float(found.group(2))
                figures[f"{name}_slowest_ms"] = float(found.group(4))
        figures["opens_ms"] = [float(m.group(3)) for m in OPEN.finditer(report)]
        chose = RENDERER.search(report)
        figures["renderer"] = f"{chose.group(2)} (GL: {chose.group(1)})" if chose else "GTK's own choice"
        figures["documents"] = sum(int(m.group(2)) for m in OPEN.finditer(report))
        after = cpu_times()
        if before and after and after[0] > before[0]:
            figures["steal_percent"] = 100.0 * (after[1] - before[1]) / (after[0] - before[0])
    finally:
        stop(process, home)
    return figures


def send_run(velmo, sends, pace):
    """The milliseconds from each Ctrl+Return to the fake's receipt, less the undo window."""
    home, env = fresh_home(runtime=True)
    process, text = launch(velmo, ["--fake-account=two", "--window-size=1280x800"], home, env)

    figures = []
    try:
        if not wait_for(lambda: "The session shows the accounts' stored mailbox" in text(), 120):
            raise RuntimeError("no fake accounts' mailbox within 120 s")
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 30)
        if not window:
            raise RuntimeError("no window")
        xdotool("windowfocus", "--sync", window.splitlines()[0])
        time.sleep(1.0)
        for number in range(sends):
            xdotool("key", "c")
            time.sleep(pace * 4)
            xdotool("type", "--delay", "40", "bo@example.org, ")
            xdotool("key", "Return")
            time.sleep(pace)
            xdotool("type", "--delay", "40", f"Figures {number + 1}")
            xdotool("key", "Return")
            time.sleep(pace)
            xdotool("type", "--delay", "40", SEND_TEXT)
            time.sleep(pace)
            received = len(RECEIVED_SEND.findall(text()))
            # Taken before the key is sent, so the figure holds xdotool's own start too.
            sent_at = time.time()
            xdotool("key", "ctrl+Return")
            if not wait_for(lambda: len(RECEIVED_SEND.findall(text())) > received, UNDO_WINDOW_S + 60):
                raise RuntimeError("the fake received no send within a minute after the undo window")
            stamp = RECEIVED_SEND.findall(text())[received]
            whole, fraction = stamp.split(".")
            receipt = calendar.timegm(time.strptime(whole, "%Y-%m-%dT%H:%M:%S")) + float("0." + fraction)
            figures.append((receipt - sent_at - UNDO_WINDOW_S) * 1000.0)
            time.sleep(pace * 4)
        xdotool("key", "ctrl+q")
        process.wait(60)
    finally:
        stop(process, home)
    return figures


def quit_and_report(process, window, text):
    """Quits by Ctrl+Q in the focused window and gives the log with the timers' reports."""
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "ctrl+q")
    if process.wait(60) != 0:
        raise RuntimeError(f"ended with status {process.returncode}")
    return text()


def notification_daemon():
    """python3-dbusmock's notification daemon on the session bus, once it owns its name."""
    daemon = subprocess.Popen([SYSTEM_PYTHON, "-m", "dbusmock", "--session", "-t", "notification_daemon", "-p",
                               '{"capabilities": "body actions"}'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(lambda: notifier("owned") == "yes", 30):
        daemon.terminate()
        daemon.wait()
        raise RuntimeError("the notification daemon did not start")
    return daemon


def notifier(*args):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "launch", "notification_daemon.py")
    return subprocess.run([SYSTEM_PYTHON, script, *map(str, args)], capture_output=True, text=True,
                          timeout=30).stdout.strip()


def notification_run(velmo, arrivals, pace):
    """A notification's Archive button to its row gone, from the jump timer's "ActionVisible" line."""
    daemon = notification_daemon()
    home, env = fresh_home(runtime=True)
    env.update(VELMO_DEBUG_TIMING="1", GNOTIFICATION_BACKEND="freedesktop")
    # Without a window manager the pointer's window counts as focused: the pointer stays outside
    # the window and the focus on the root, so the window is inactive and new mail is notified.
    root = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout
    root_window = re.search(r"Window id: (0x[0-9a-f]+)", root).group(1)

    def away():
        xdotool("mousemove", 1270, 790)
        xdotool("windowfocus", root_window)

    away()
    script = " ".join(["wait:3"] + ["fake:deliver", "wait:20"] * arrivals)
    process, text = launch(velmo, ["--fake-account=two", "--window-size=1000x640", "--test-harness", "--script", script], home, env)
    try:
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 120)
        if not window:
            raise RuntimeError("no window")
        for number in range(1, arrivals + 1):
            # A slow start can map the window after the focus moved: each look moves it away again.
            if not wait_for(lambda: away() or int(notifier("count") or 0) >= number, 240, step=0.5):
                raise RuntimeError(f"arrival {number} raised no notification within 240 s")
            time.sleep(pace)
            notifier("press", number, "Archive")
            if not wait_for(lambda: len(ARCHIVES_AT_FAKE.findall(text())) >= number, 60):
                raise RuntimeError(f"the Archive button of arrival {number} never reached the fake Gmail")
            time.sleep(pace * 4)
        report = quit_and_report(process, window.splitlines()[0], text)
        found = ACTIONS.search(report)
        if not found or int(found.group(1)) != arrivals:
            raise RuntimeError(f"the timer kept {found.group(1) if found else 0} of {arrivals} archives")
        return float(found.group(2)), float(found.group(4))
    finally:
        stop(process, home)
        daemon.terminate()
        daemon.wait()


def store_template(velmo, threads, seconds=600):
    """A home whose store holds the generated mailbox, seeded once by a start of its own."""
    home, env = fresh_home()
    process, text = launch(velmo, [f"--store-fixture={threads}"], home, env)
    try:
        # Seeding 50,000 threads takes a while on a loaded machine.
        if not wait_for(lambda: COLD_START.search(text()), seconds, step=0.5):
            raise RuntimeError(f"no first thread row of the {threads}-thread store within {seconds} s")
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 30)
        if not window:
            raise RuntimeError("no window")
        quit_and_report(process, window.splitlines()[0], text)
        stored = os.path.join(home, "data", "velmo", STORE_FILE)
        if not os.path.exists(stored):
            raise RuntimeError(f"no {STORE_FILE} in the seeded home")
        return home
    except BaseException:
        stop(process, home)
        raise


def store_search_run(velmo, template, searches, pace):
    """Search keystrokes to results painted on the stored mailbox: the "SearchQuery" figures."""
    home, env = fresh_home()
    env["VELMO_DEBUG_TIMING"] = "1"
    shutil.copytree(os.path.join(template, "data"), os.path.join(home, "data"))
    process = None
    try:
        process, text = launch(velmo, [f"--store={STORE_FILE}"], home, env)
        cold = wait_for(lambda: COLD_START.search(text()), 120)
        if not cold:
            raise RuntimeError("no first thread row within 120 s")
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 30)
        if not window:
            raise RuntimeError("no window")
        window = window.splitlines()[0]
        xdotool("windowfocus", "--sync", window)
        time.sleep(1.0)
        keys = type_searches(STORE_QUERIES, searches, pace)
        xdotool("key", "Escape")
        report = quit_and_report(process, window, text)
        found = SEARCHES.search(report)
        if not found:
            raise RuntimeError("no search keystroke was timed")
        return {"threads": int(cold.group(2)), "keys": keys, "samples": int(found.group(1)),
                "median_ms": float(found.group(2)), "p95_ms": float(found.group(3)),
                "slowest_ms": float(found.group(4))}
    finally:
        if process:
            stop(process, home)
        else:
            shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("velmo")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--moves", type=int, default=40)
    parser.add_argument("--archives", type=int, default=20)
    parser.add_argument("--opens", type=int, default=100)
    parser.add_argument("--searches", type=int, default=5, help="queries typed into the search field")
    parser.add_argument("--palettes", type=int, default=20, help="palette openings with Ctrl+K")
    parser.add_argument("--composers", type=int, default=10, help="new mails opened with C and typed into")
    parser.add_argument("--sends", type=int, default=1, help="mails sent to a fake account in a run of its own")
    parser.add_argument("--notifications", type=int, default=3,
                        help="Must-see arrivals archived by their notification's button, in a run of its own")
    parser.add_argument("--store-searches", type=int, default=4,
                        help="queries typed into the search field over the generated store, in a run of its own")
    parser.add_argument("--store-threads", type=int, default=50000, help="threads of the generated store")
    parser.add_argument("--pace-ms", type=int, default=150, help="pause after each key")
    parser.add_argument("--bare-server", action="store_true", help="announce no window manager")
    options = parser.parse_args()
    return with_window_manager(options.bare_server, lambda: measure(options))


def with_window_manager(bare_server, run):
    """Runs `run` with a window manager announced on the server, unless `bare_server`; 1 when it
    could not be announced."""
    announcer = None
    if not bare_server:
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xvfb", "announce_window_manager.py")
        announcer = subprocess.Popen([sys.executable, script], stdout=subprocess.PIPE, text=True)
        if announcer.stdout.readline().strip() != "announced":
            print("the window manager could not be announced")
            return 1
    try:
        return run()
    finally:
        if announcer:
            announcer.terminate()
            announcer.wait()


def measure(options):
    template = None
    if options.store_searches:
        try:
            template = store_template(options.velmo, options.store_threads)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"the {options.store_threads}-thread store: FAILED: {error}")
            return 1
    try:
        return measure_runs(options, template)
    finally:
        if template:
            shutil.rmtree(template, ignore_errors=True)


def measure_runs(options, template):
    runs = []
    for number in range(1, options.runs + 1):
        try:
            figures = one_run(options.velmo, number, options.moves, options.archives, options.opens,
                              options.searches, options.palettes, options.composers, options.pace_ms / 1000.0)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"run {number}: FAILED: {error}")
            return 1
        opens = figures["opens_ms"]
        print(f"run {number}: cold start {figures['cold_ms']} ms ({figures['threads']} threads), "
              f"move median {figures.get('move_median_ms', float('nan')):.1f} ms ({figures.get('moves', 0)} moves), "
              f"archive median {figures.get('archive_median_ms', float('nan')):.1f} ms "
              f"(slowest {figures.get('archive_slowest_ms', float('nan')):.1f}, {figures.get('archives', 0)} archives), "
              f"open median {statistics.median(opens) if opens else float('nan'):.1f} ms "
              f"(slowest {max(opens, default=float('nan')):.1f}, {len(opens)} opens), "
              f"RSS {figures['rss_mib']:.0f} MiB, "
              f"search key median {figures.get('search_median_ms', float('nan')):.1f} ms "
              f"(p95 {figures.get('search_p95_ms', float('nan')):.1f}, {figures.get('search_samples', 0)} samples of "
              f"{figures.get('search_keys', 0)} keys), palette open median "
              f"{figures.get('palette_median_ms', float('nan')):.1f} ms ({figures.get('palette_samples', 0)} opens), "
              f"composer open median {figures.get('composer_open_median_ms', float('nan')):.1f} ms "
              f"({figures.get('composer_open_samples', 0)} opens), composer key median "
              f"{figures.get('composer_key_median_ms', float('nan')):.1f} ms "
              f"({figures.get('composer_key_samples', 0)} keys), renderer {figures['renderer']}, "
              f"host steal {figures.get('steal_percent', float('nan')):.0f} % of busy CPU time", flush=True)
        if options.sends:
            try:
                figures["sends_ms"] = send_run(options.velmo, options.sends, options.pace_ms / 1000.0)
            except (RuntimeError, subprocess.TimeoutExpired) as error:
                print(f"run {number}: FAILED: {error}")
                return 1
            print(f"run {number}: send to the fake's receipt after the undo delay "
                  f"{', '.join(f'{v:.0f}' for v in figures['sends_ms'])} ms", flush=True)
        try:
            if options.notifications:
                figures["notified_median_ms"], figures["notified_slowest_ms"] = notification_run(
                    options.velmo, options.notifications, options.pace_ms / 1000.0)
                print(f"run {number}: notification's Archive button to the row gone median "
                      f"{figures['notified_median_ms']:.1f} ms (slowest {figures['notified_slowest_ms']:.1f}, "
                      f"{options.notifications} arrivals)", flush=True)
            if template:
                stored = store_search_run(options.velmo, template, options.store_searches, options.pace_ms / 1000.0)
                figures["store_search"] = stored
                print(f"run {number}: search key median on the store ({stored['threads']} threads listed) "
                      f"{stored['median_ms']:.1f} ms (p95 {stored['p95_ms']:.1f}, slowest {stored['slowest_ms']:.1f}, "
                      f"{stored['samples']} samples of {stored['keys']} keys)", flush=True)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"run {number}: FAILED: {error}")
            return 1
        runs.append(figures)

    def line(name, values, unit, budget=None):
        if not values:
            print(f"{name}: no samples")
            return False
        verdict = "" if budget is None else (" (within " if statistics.median(values) <= budget else " (OVER ") + \
            f"{budget:g} {unit})"
        print(f"{name}: median {statistics.median(values):.1f} {unit}, worst {max(values):.1f} {unit}{verdict}")
        return True

    print(f"over {len(runs)} cold starts:")
    complete = line("cold start to first thread row", [r["cold_ms"] for r in runs], "ms", 1000)
    # A figure left out by its count of zero is not asked of the runs.
    complete &= line("J or K to the selection redrawn (per-run medians)",
                     [r["move_median_ms"] for r in runs if "move_median_ms" in r], "ms", 8)
    if options.archives:
        complete &= line("archive key to list redrawn (per-run medians)",
                         [r["archive_median_ms"] for r in runs if "archive_median_ms" in r], "ms", 16)
        line("archive key to list redrawn (slowest of each run)",
             [r["archive_slowest_ms"] for r in runs if "archive_slowest_ms" in r], "ms")
    if options.opens:
        complete &= line("thread open to body painted (every open)", [v for r in runs for v in r["opens_ms"]], "ms",
                         150)
    complete &= line("main process resident memory after the opens", [r["rss_mib"] for r in runs], "MiB")
    if options.searches:
        complete &= line("search key to its results painted, p50 (per-run medians)",
                         [r["search_median_ms"] for r in runs if "search_median_ms" in r], "ms", 16)
        complete &= line("search key to its results painted, p95 (per-run p95s)",
                         [r["search_p95_ms"] for r in runs if "search_p95_ms" in r], "ms", 33)
    if options.palettes:
        complete &= line("Ctrl+K to the palette drawn (per-run medians)",
                         [r["palette_median_ms"] for r in runs if "palette_median_ms" in r], "ms", 16)
        line("Ctrl+K to the palette drawn (slowest of each run)",
             [r["palette_slowest_ms"] for r in runs if "palette_slowest_ms" in r], "ms")
    if options.composers:
        for name, title, budget in (("composer_open", "new-mail key to the composer ready for typing", 100),
                                    ("composer_key", "a key in the composer's body to the body painted", 16)):
            complete &= line(f"{title} (per-run medians)",
                             [r[f"{name}_median_ms"] for r in runs if f"{name}_median_ms" in r], "ms", budget)
            line(f"{title} (slowest of each run)",
                 [r[f"{name}_slowest_ms"] for r in runs if f"{name}_slowest_ms" in r], "ms")
    if options.sends:
        complete &= line("send to the fake's receipt after the undo delay (every send)",
                         [v for r in runs for v in r.get("sends_ms", [])], "ms")
    if options.notifications:
        complete &= line("a notification's Archive button to the row gone (per-run medians)",
                         [r["notified_median_ms"] for r in runs if "notified_median_ms" in r], "ms")
        line("a notification's Archive button to the row gone (slowest of each run)",
             [r["notified_slowest_ms"] for r in runs if "notified_slowest_ms" in r], "ms")
    if template:
        stored = [r["store_search"] for r in runs if "store_search" in r]
        title = f"search key to its results painted on the {options.store_threads}-thread store " \
                f"({stored[0]['threads'] if stored else 0} in its inboxes)"
        complete &= line(f"{title}, p50 (per-run medians)", [v["median_ms"] for v in stored], "ms", 16)
        complete &= line(f"{title}, p95 (per-run p95s)", [v["p95_ms"] for v in stored], "ms", 33)
        line(f"{title} (slowest of each run)", [v["slowest_ms"] for v in stored], "ms")
    line("host steal, share of busy CPU time", [r["steal_percent"] for r in runs if "steal_percent" in r], "%")
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
