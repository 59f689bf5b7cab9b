#!/usr/bin/env python3
"""The window's figures measured from outside, as the X server sees them, on cold starts of the real
application on the practice mailbox, beside Geary 43 where a figure names the peer:

    tools/xvfb/run_under_xvfb --as-a-user dbus-run-session \\
        --config-file=tools/xvfb/session-bus.conf -- \\
        tools/bench/outside_figures.py BUILD/app/velmo [--before OTHER/app/velmo] [--runs 5] [--no-peer] ...

The peer's rows run only where Geary is installed: `scripts/setup --peer` installs it
(`apt-get install --no-install-recommends geary`), which plain `scripts/setup` and CI do not do;
without it they are skipped with a message. Build with `scripts/configure release` and the
`velmo`, `accessible_reader` and `window_probe` targets first. The application's own timing lines
are tools/bench/window_figures.py's, which stays beside this one.

Every figure is taken by tools/bench/window_probe.c: keys go through XTest and each figure ends at
the first damage of the region it concerns after which that region's pixels differ from the ones
before the key (for a start, from one flat colour). The renderer is the one the window picks by
itself (run_under_xvfb's forced cairo is taken away, as window_figures.py does); the screen is
1280 x 800 and so is the window.

- start to window painted, and to the first inbox row painted: from just before the program is
  started until the first drawing of the window, and of the first thread row, that leaves it other
  than one colour; Geary's window is its welcome window (a fresh home, no account);
- main loop stalled before input is taken: the longest a _NET_WM_PING sent every 10 ms from the map
  on waited for its answer, until 2 s after the first row (the toolkit answers pings where it reads
  input, on the main loop);
- `a` to the row redrawn (the selected first row), one every `--archive-pace-ms`, j/k to the selection moved (the first two rows),
  Return to the thread's body painted (the body of the opened thread's last message, placed by a
  reading of the accessibility tree of a calibration start), Ctrl+K to the palette drawn (the
  palette's area), a search keystroke to the result rows painted (the list's rows; a key that left
  the rows as they were gives no sample, so the samples are printed beside the keys), and apart from
  them the first letter of each query, typed into the empty field (the list leaves the prompt for
  the results);
- a search while a sync writes: the same keystrokes on a fake account (`--fake-account=one`) while
  the fake Gmail delivers a mail every `--deliver-every-ms` that the application syncs, against
  runs of the same account with nothing delivered, alternating (one arrival in fifteen is "Just
  arrived: invoice for october", which a search for "invoice" lists as it comes, as a user sees it;
  `--sync-query` takes a word no arrival holds). A key that leaves the results as they were changes
  no pixel of its own, so the first change the probe sees after it may be an arrival's row: a sample
  whose paint came after a delivery made since its key (the fake Gmail's "delivered" lines) is set
  aside and printed apart, since from outside it cannot be told from the key's. Beside them, each
  run's own figure from inside, the jump timer's "SearchQuery" line at quit (from the key's handler
  to the paint after that query's first answer, whatever else was drawn);
- memory `--memory-after` seconds after the first row (Geary: after its window painted): resident
  (VmRSS) of the main process and of it with all its descendants (the web processes), and
  proportional (Pss of /proc/PID/smaps_rollup) of them all; as the machine's other processes
  share those libraries that Pss moves with them (on a shared machine by a third between starts of
  one build), so beside it the same pages are divided among the tree's own processes only (from
  /proc/PID/pagemap, as root), which two builds compare by on a busy machine; and the proportional
  memory again, of all and among the tree's own, `--memory-after` seconds after the `--pss-opens`th
  thread opened (the Return samples' threads and more, the next rows down), beside Geary's after its
  start;
- wake-ups a second in each of `--windows` (seconds after the first row, before any key: no thread
  has been opened), of the main process and of the processes below it (the web processes and their
  helpers) apart: the context switches of each of their threads;
- idle, `--idle-after` seconds after the first row and at least `--idle-settle` after the last key:
  the context switches of every thread of every one of those processes over `--idle-seconds`
  (wake-ups a second, of all of them and per kind) and their CPU time (% of a core; the kernel
  counts it in clock ticks of 10 ms, so over 10 s the figure moves in steps of 0.1 %). The keys are
  pressed after the early windows, before that wait ends.

`--busy-cores N` keeps N cores busy with loops of its own from before the calibration to the end,
so that a sitting on a loaded machine is one command (the load is printed at each run).

The regions come from a calibration start read with tools/atspi's accessible_reader (the extents of
the rows, the list, the palette and each opened thread's body), since a layout guessed from numbers
breaks with any change of the window; the measured starts run without the accessibility bridge, as
run_under_xvfb sets. Velmo and Geary starts alternate, each pair in the other order than the last.
Prints each run, then per figure the median and p95 (nearest rank) over the samples, the peer's and
the ratio; exits 1 when a figure could not be taken.

With `--before OTHER/app/velmo` a second build is measured in the same sitting, so that a change is
judged on one machine under one load: its starts and its sync runs take their turns with the first
build's ("after") and Geary's, each round in the order of the last turned by one, and the summary
prints per row the before build's median and p95, the after build's, Geary's where the row names
the peer, and the ratios of after to Geary and of after to before. The regions, the probe and the
accessibility reader are the after build's. A row the before build cannot give (an option it lacks,
so that it ends at its start, a log line it never writes, keys that change nothing there) is printed
as not taken with the reason, and fails nothing; only the after build's missing figures fail the run.
"""
import argparse
import calendar
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whole_figures  # noqa: E402
import window_figures  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_BUS = os.path.join(HERE, "..", "xvfb", "session-bus.conf")
WINDOW_SIZE = "1280x800"
# Typed a key at a time; spaces are the space key. The probe sends key names, so no shifted keys.
SEARCH_QUERIES = ("invoice", "lisbon flights", "signed copy", "dinner friday")
# The pointer rests on the sidebar's empty foot, where no hover redraws a measured region.
POINTER_REST = (100, 650)
FAKE_READY = "The session shows the accounts' stored mailbox"


class Probe:
    """One window_probe process, told a command a line."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        if not answer:
            raise RuntimeError(f"the probe ended on '{line}'")
        return answer

    def close(self):
        try:
            self.ask("quit")
        except (RuntimeError, BrokenPipeError):
            pass  # it ended already: there is nothing left to tell it
        self.process.wait(10)

    def key(self, window, keys, box, timeout_ms=2000):
        """The press to the region's first changed pixel in ms, or None."""
        answer = self.ask(f"key {window} {keys} {box_text(box)} {timeout_ms}")
        parts = answer.split()
        return float(parts[1]) if len(parts) == 2 and parts[1][0].isdigit() else None

    def tap(self, keys):
        self.ask(f"tap {keys}")


def box_text(box):
    return " ".join(str(int(v)) for v in box)


def percentile(values, share):
    """Nearest rank: the smallest sample with at least `share` of the samples at or below it."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * share // 1))
    return ordered[int(rank) - 1]


def descendants(pid):
    """The process and every process below it (the web processes and their helpers)."""
    return [pid] + whole_figures.children(pid)


def status_kib(pid, field):
    """A field of /proc/PID/status (PID may be "PID/task/TID"); 0 once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass  # gone between the listing and the read: counted as nothing
    return 0


def memory(pid):
    tree = descendants(pid)
    own = whole_figures.own_proportional_kib(tree)
    return {"rss_main_mib": status_kib(pid, "VmRSS") / 1024.0,
            "rss_all_mib": sum(status_kib(p, "VmRSS") for p in tree) / 1024.0,
            "pss_all_mib": sum(whole_figures.proportional_kib(p) for p in tree) / 1024.0,
            "pss_own_mib": own / 1024.0 if own is not None else -1, "processes": len(tree)}


def activity(pid):
    """Context switches of each thread, by (process, thread), and CPU seconds of each process of the
    tree so far, by process."""
    switches, seconds = {}, {}
    for member in descendants(pid):
        seconds[member] = whole_figures.cpu_seconds(member)
        try:
            tasks = os.listdir(f"/proc/{member}/task")
        except OSError:
            continue  # ended meanwhile
        for task in tasks:
            switches[(member, task)] = status_kib(f"{member}/task/{task}", "voluntary_ctxt_switches") + \
                status_kib(f"{member}/task/{task}", "nonvoluntary_ctxt_switches")
    return switches, seconds


def wakeups(pid, before, after, spent):
    """Wake-ups a second between two readings of activity(): of all the processes, of the main one
    and of those below it (the web processes and their helpers). A thread or process born meanwhile
    counts whole; one that ended meanwhile takes its counts with it (a pool's idle worker leaving),
    so it is left out rather than counted below zero."""
    grown = {key: max(0, value - before[0].get(key, 0)) for key, value in after[0].items()}
    main = sum(value for (member, _), value in grown.items() if member == pid)
    return {"all": sum(grown.values()) / spent, "main": main / spent, "web": (sum(grown.values()) - main) / spent}


def idle_figures(pid, since, options, at_least=0.0):
    """Wake-ups a second and CPU % of a core over `--idle-seconds`, from `--idle-after` past `since`
    (and not before the monotonic time `at_least`)."""
    time.sleep(max(0.0, options.idle_after - (time.monotonic() - since), at_least - time.monotonic()))
    before, started = activity(pid), time.monotonic()
    time.sleep(options.idle_seconds)
    after, spent = activity(pid), time.monotonic() - started
    woken = wakeups(pid, before, after, spent)
    seconds = sum(max(0, value - before[1].get(key, 0)) for key, value in after[1].items())
    return {"wakeups_per_s": woken["all"], "wakeups_main_per_s": woken["main"], "wakeups_web_per_s": woken["web"],
            "cpu_percent": 100.0 * seconds / spent}


def parse_windows(text):
    """"5-15,35-45": the windows (first, last second after the first row) wake-ups are counted in."""
    windows = []
    for piece in filter(None, (p.strip() for p in text.split(","))):
        first_s, _, last_s = piece.partition("-")
        first, last = float(first_s), float(last_s)
        if not 0 <= first < last:
            raise ValueError(f"the window {piece!r} does not end after it begins")
        windows.append((first, last))
    if any(a[1] > b[0] for a, b in zip(windows, windows[1:])):
        raise ValueError(f"the windows {text!r} overlap or are out of order")
    return windows


def window_name(window, kind):
    return f"wakeups_{window[0]:g}_{window[1]:g}_{kind}"


def early_wakeups(pid, since, windows, during=None):
    """Wake-ups a second of the main process and of the ones below it in each window (seconds after
    the monotonic `since`), with no key pressed; `during` runs at the first window's start."""
    figures = {}
    for number, window in enumerate(windows):
        time.sleep(max(0.0, window[0] - (time.monotonic() - since)))
        before, started = activity(pid), time.monotonic()
        if number == 0 and during:
            figures.update(during())
        time.sleep(max(0.0, window[1] - (time.monotonic() - since)))
        woken = wakeups(pid, before, activity(pid), time.monotonic() - started)
        figures.update({window_name(window, kind): woken[kind] for kind in ("main", "web")})
    return figures


def busy_loops(count):
    """`count` processes that each keep a core busy until stopped: the load of a machine at work."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# The accessibility tree: depth, role, name, description, extents ("x,y,w,h" in the window's frame).
def read_tree(reader, pid):
    out = subprocess.run([reader, "tree", str(pid), "20"], capture_output=True, text=True, timeout=120).stdout
    nodes = []
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) >= 5 and fields[4] != "none":
            nodes.append((int(fields[0]), fields[1], fields[2], tuple(int(v) for v in fields[4].split(","))))
    return nodes


def first(nodes, role, name=None):
    for node in nodes:
        if node[1] == role and (name is None or node[2] == name):
            return node
    return None


def body_box(nodes):
    """The body of the opened thread's last (expanded) message: its card below the recipients."""
    cards = [i for i, n in enumerate(nodes) if n[1] == "panel" and n[2].startswith("Message ")]
    pane = first(nodes, "scroll pane", "Messages")
    if not cards or not pane:
        return None
    at = cards[-1]
    depth, card = nodes[at][0], nodes[at][3]
    below = card[1] + 60
    for node in nodes[at + 1:]:
        if node[0] <= depth:
            break
        if node[1] == "push button" and node[2].startswith("To:"):
            below = node[3][1] + node[3][3] + 4
    top, bottom = max(below, pane[3][1]), min(card[1] + card[3], pane[3][1] + pane[3][3])
    return (card[0], top, card[2], bottom - top) if bottom - top > 8 else None


def calibrate(options):
    """The regions the figures are taken in, from a start read through the accessibility bus."""
    home, env = window_figures.fresh_home()
    env["GTK_A11Y"] = "atspi"
    process, text = window_figures.launch(options.velmo, [f"--window-size={WINDOW_SIZE}"], home, env)
    probe = Probe(options.probe)
    try:
        if not window_figures.wait_for(lambda: window_figures.COLD_START.search(text()), 120):
            raise RuntimeError("no first thread row within 120 s")
        window = velmo_window(process)
        nodes = window_figures.wait_for(lambda: (lambda n: n if first(n, "list item") else None)(
            read_tree(options.reader, process.pid)), 60, step=1)
        if not nodes:
            raise RuntimeError("no thread row in the accessibility tree")
        frame = first(nodes, "frame", "Velmo")[3]
        geometry = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        width = int(re.search(r"Width: (\d+)", geometry).group(1))
        height = int(re.search(r"Height: (\d+)", geometry).group(1))
        # The tree's extents are in the frame, which the window holds centred in its border.
        dx, dy = (width - frame[2]) // 2, (height - frame[3]) // 2

        def placed(box):
            return (box[0] + dx, box[1] + dy, box[2], box[3])

        rows = [n[3] for n in nodes if n[1] == "list item" and n[3][3] > 0]
        threads = first(nodes, "list", "Threads")[3]
        regions = {"row": placed(rows[0]),
                   "two_rows": placed((rows[0][0], rows[0][1], rows[0][2], rows[1][1] + rows[1][3] - rows[0][1])),
                   "rows": placed((threads[0], rows[0][1], threads[2], threads[1] + threads[3] - rows[0][1])),
                   "bodies": []}
        focus(window)
        probe.ask("watch")
        probe.tap("j")
        for number in range(options.opens):
            probe.tap("Return")
            box = window_figures.wait_for(lambda: body_box(read_tree(options.reader, process.pid)), 30, step=0.5)
            if not box:
                raise RuntimeError(f"opened thread {number + 1} shows no message body in the tree")
            regions["bodies"].append(placed(box))
            probe.tap("Escape")
            time.sleep(0.5)
            probe.tap("j")
            time.sleep(0.3)
        probe.tap("ctrl+k")
        palette = window_figures.wait_for(lambda: first(read_tree(options.reader, process.pid), "dialog",
                                                        "Command palette"), 30, step=0.5)
        if not palette:
            raise RuntimeError("Ctrl+K showed no palette in the tree")
        regions["palette"] = placed(palette[3])
        probe.tap("Escape")
        return regions
    finally:
        probe.close()
        window_figures.stop(process, home)


def velmo_window(process):
    found = window_figures.wait_for(lambda: window_figures.xdotool(
        "search", "--onlyvisible", "--pid", process.pid, "--name", "^Velmo$"), 30)
    if not found:
        raise RuntimeError("no window")
    return found.splitlines()[0]


def focus(window):
    window_figures.xdotool("mousemove", *POINTER_REST)
    window_figures.xdotool("windowfocus", "--sync", window)


def start_figures(probe, pid, since, region, settle_ms=2000):
    answer = probe.ask(f"start {pid} {since} {box_text(region)} {settle_ms} 120000")
    parts = answer.split()
    if parts[0] != "window":
        raise RuntimeError(f"the start gave no figures ({answer})")
    values = dict(zip(parts[::2], parts[1::2]))
    return values["window"], {"painted_ms": float(values["painted"]), "row_ms": float(values["region"]),
                              "stall_ms": float(values["stall"]), "stall_at_ms": float(values["stall_at"])}


def type_keys(probe, window, query, box, pace, timeout_ms, pressed=None):
    """The keys' samples; with `pressed`, each sample's press time (wall clock, s) is appended to it."""
    samples = []
    for character in query:
        at = time.time()
        figure = probe.key(window, "space" if character == " " else character, box, timeout_ms)
        if figure is not None:
            samples.append(figure)
            if pressed is not None:
                pressed.append(at)
        time.sleep(pace)
    return samples


DELIVERED = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+)Z .*fake \S+ delivered \S+", re.MULTILINE)
SEARCH_QUERY_LINE = re.compile(r"SearchQuery: .*")


def delivery_times(text):
    """The wall-clock times (s) of the fake Gmail's deliveries in the application's log."""
    return [calendar.timegm(time.strptime(m.group(1)[:19], "%Y-%m-%dT%H:%M:%S")) + float("0" + m.group(1)[19:])
            for m in DELIVERED.finditer(text)]


def split_arrival_paints(samples, pressed, deliveries):
    """The samples whose paint came before any delivery made since their key, and the others: those
    may be an arrival's row drawn after a key that changed nothing (wall-clock times in s)."""
    kept, aside = [], []
    for sample, at in zip(samples, pressed):
        painted = at + sample / 1000.0
        (aside if any(at < d <= painted for d in deliveries) else kept).append(sample)
    return kept, aside


def ended_early(process, text):
    """Why a started build gave nothing, when it ended at once (an option it lacks): its last line."""
    if process.poll() is None:
        return None
    lines = [line for line in text().splitlines() if line.strip()]
    return f"it ended with status {process.returncode}" + (f": {lines[-1].strip()}" if lines else "")


def quiet_figures(pid, since, options):
    """Memory `--memory-after` seconds past `since`, and the wake-ups in `--windows` after it, before
    any key: the memory is read within the first window where it begins there."""
    def memory_now():
        time.sleep(max(0.0, options.memory_after - (time.monotonic() - since)))
        return memory(pid)

    windows = options.windows
    if windows and windows[0][0] <= options.memory_after < windows[0][1]:
        return early_wakeups(pid, since, windows, memory_now)
    if not windows or options.memory_after < windows[0][0]:
        return {**memory_now(), **early_wakeups(pid, since, windows)}
    return {**early_wakeups(pid, since, windows), **memory_now()}


def velmo_run(options, regions, velmo):
    """A start's figures, and the rows it gave no figure for, by name, with the reason."""
    home, env = window_figures.fresh_home()
    probe = Probe(options.probe)
    process = None
    pace = options.pace_ms / 1000.0
    try:
        probe.ask("watch")
        since = time.monotonic_ns()
        process, text = window_figures.launch(velmo, [f"--window-size={WINDOW_SIZE}"], home, env)
        try:
            window, figures = start_figures(probe, process.pid, since, regions["row"])
        except RuntimeError as error:
            raise RuntimeError(ended_early(process, text) or str(error)) from error
        row_at = time.monotonic()
        if figures["row_ms"] < 0:
            raise RuntimeError("no first row painted")
        figures.update(quiet_figures(process.pid, row_at, options))
        focus(window)
        figures["moves_ms"], figures["archives_ms"], figures["opens_ms"] = [], [], []
        figures["palettes_ms"], figures["searches_ms"], figures["search_keys"] = [], [], 0
        figures["first_letters_ms"] = []
        probe.tap("j")
        time.sleep(pace)
        for step in range(options.moves):
            figures["moves_ms"].append(probe.key(window, "j" if step % 2 == 0 else "k", regions["two_rows"]))
            time.sleep(pace)
        if options.moves % 2:
            probe.tap("k")
            time.sleep(pace)
        for body in regions["bodies"]:
            figures["opens_ms"].append(probe.key(window, "Return", body, 5000))
            time.sleep(pace * 2)
            probe.tap("Escape")
            time.sleep(pace * 2)
            probe.tap("j")
            time.sleep(pace)
        # More threads opened, unmeasured, to the memory held after `--pss-opens` of them.
        for _ in range(max(0, options.pss_opens - len(regions["bodies"]))):
            for key, rest in (("Return", 2), ("Escape", 2), ("j", 1)):
                probe.tap(key)
                time.sleep(pace * rest)
        time.sleep(options.memory_after)
        opened = memory(process.pid)
        figures["pss_opened_mib"], figures["pss_opened_own_mib"] = opened["pss_all_mib"], opened["pss_own_mib"]
        for _ in range(max(options.pss_opens, len(regions["bodies"]))):
            probe.tap("k")
            time.sleep(pace)
        for _ in range(options.archives):
            figures["archives_ms"].append(probe.key(window, "a", regions["row"]))
            time.sleep(options.archive_pace_ms / 1000.0)
        for _ in range(options.palettes):
            figures["palettes_ms"].append(probe.key(window, "ctrl+k", regions["palette"]))
            time.sleep(pace)
            probe.tap("Escape")
            time.sleep(pace * 2)
        probe.tap("slash")
        time.sleep(pace)
        for query in SEARCH_QUERIES[:options.searches]:
            # The field is empty at each query's first letter: the search has just opened, or the
            # last query's Escape cleared it.
            first_letter = type_keys(probe, window, query[0], regions["rows"], pace, options.search_timeout_ms)
            figures["first_letters_ms"] += first_letter
            figures["searches_ms"] += first_letter + type_keys(probe, window, query[1:], regions["rows"], pace,
                                                               options.search_timeout_ms)
            figures["search_keys"] += len(query)
            probe.tap("Escape")
            time.sleep(pace * 3)
        probe.tap("Escape")
        missing = {}
        for name in ("moves_ms", "archives_ms", "opens_ms", "palettes_ms"):
            if None in figures[name]:
                missing[name] = f"{figures[name].count(None)} of the {name[:-3]} changed nothing in their region"
                figures[name] = [v for v in figures[name] if v is not None]
        figures.update(idle_figures(process.pid, row_at, options, time.monotonic() + options.idle_settle))
        return figures, missing
    finally:
        probe.close()
        if process:
            window_figures.stop(process, home)
        else:
            shutil.rmtree(home, ignore_errors=True)


def geary_run(options):
    """Geary with a home, runtime folder, session bus and keyring of its own and no account: its
    welcome window."""
    home, env = window_figures.fresh_home(runtime=True)
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={SESSION_BUS}", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, text=True, env=env)
    probe = Probe(options.probe)
    process = keyring = None
    try:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        # Velmo's measured starts run without the accessibility bridge (run_under_xvfb), so Geary's do.
        env["NO_AT_BRIDGE"] = "1"
        # Without a secret service Geary ends at its start; a fresh keyring on its bus, unlocked.
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env)
        keyring.stdin.write(b"bench")
        keyring.stdin.close()
        if not window_figures.wait_for(lambda: "org.freedesktop.secrets" in subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.ListNames"], capture_output=True, text=True, env=env).stdout, 20):
            raise RuntimeError("the keyring did not take its name on Geary's bus")
        probe.ask("watch")
        since = time.monotonic_ns()
        process = subprocess.Popen([options.geary], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        _, figures = start_figures(probe, process.pid, since, (0, 0, 0, 0))
        painted_at = time.monotonic()
        figures.update(quiet_figures(process.pid, painted_at, options))
        figures.update(idle_figures(process.pid, painted_at, options))
        return figures
    finally:
        probe.close()
        if process:
            stop(process)
        if keyring:
            stop(keyring)
        stop(bus)
        shutil.rmtree(home, ignore_errors=True)


def sync_search_run(options, regions, delivering, velmo):
    """A fake account's search keystrokes, with the fake Gmail delivering mail to sync or not."""
    home, env = window_figures.fresh_home(runtime=True)
    # For the jump timer's report at quit; the stall watch it also starts runs on both sides.
    env["VELMO_DEBUG_TIMING"] = "1"
    arguments = [f"--window-size={WINDOW_SIZE}", "--fake-account=one", f"--fake-threads={options.fake_threads}"]
    # Both runs play a script, so that the driver's own cost is on both sides: the quiet one waits.
    deliveries = int(options.sync_seconds * 1000 / options.deliver_every_ms)
    step = ("fake:deliver " if delivering else "") + f"wait:{options.deliver_every_ms / 1000.0:g}"
    arguments += ["--test-harness", "--script", " ".join(["wait:1"] + [step] * deliveries)]
    process, text = window_figures.launch(velmo, arguments, home, env)
    probe = Probe(options.probe)
    pace = options.pace_ms / 1000.0
    try:
        if not window_figures.wait_for(lambda: FAKE_READY in text() or process.poll() is not None, 120) \
                or FAKE_READY not in text():
            raise RuntimeError(ended_early(process, text) or "no fake account's mailbox within 120 s")
        window = velmo_window(process)
        focus(window)
        probe.ask("watch")
        time.sleep(1.5)
        if delivering and "delivered" not in text():
            window_figures.wait_for(lambda: "delivered" in text(), 10)
        probe.tap("slash")
        time.sleep(pace)
        samples, pressed, keys = [], [], 0
        for _ in range(options.sync_searches):
            samples += type_keys(probe, window, options.sync_query, regions["rows"], pace, options.search_timeout_ms,
                                 pressed)
            keys += len(options.sync_query)
            probe.tap("Escape")
            time.sleep(pace * 3)
        # SIGTERM quits as the menu's Quit does, which logs the timers' reports.
        process.terminate()
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            pass  # stop() below kills it; the run only lacks the figure from inside
        deliveries = delivery_times(text())
        if delivering and not deliveries:
            raise RuntimeError("the fake Gmail delivered nothing while the search was typed")
        kept, aside = split_arrival_paints(samples, pressed, deliveries)
        inside = SEARCH_QUERY_LINE.search(text())
        return {"samples": kept, "aside": aside, "keys": keys, "delivered": len(deliveries),
                "inside": inside.group(0) if inside else "no SearchQuery line at quit"}
    finally:
        probe.close()
        window_figures.stop(process, home)


def shown(values, unit):
    return f"median {statistics.median(values):.1f} {unit}, p95 {percentile(values, 0.95):.1f} {unit}" \
        f" ({len(values)} samples)"


def median_or_nan(values):
    return statistics.median(values) if values else float("nan")


def ratio(mine, theirs):
    return f"{mine / theirs:.2f}x" if theirs else "none (the other is 0)"


# The rows a velmo start gives: title, figure name, unit, whether the figure is a list of samples a
# start, and whether the peer gives it too (True), or the name of the peer's figure it stands beside.
START_ROWS = (
    ("start to window painted", "painted_ms", "ms", False, True),
    ("start to first inbox row painted", "row_ms", "ms", False, False),
    ("main loop stalled before input is taken", "stall_ms", "ms", False, False),
    ("a (archive) to the row redrawn", "archives_ms", "ms", True, False),
    ("j/k to the selection moved", "moves_ms", "ms", True, False),
    ("Return to the thread's body painted", "opens_ms", "ms", True, False),
    ("Ctrl+K to the palette drawn", "palettes_ms", "ms", True, False),
    ("a search keystroke to the result rows painted", "searches_ms", "ms", True, False),
    ("the first letter into the empty search field to the result rows painted", "first_letters_ms", "ms", True,
     False),
    ("resident memory after start, main process", "rss_main_mib", "MiB", False, True),
    ("resident memory after start, all processes", "rss_all_mib", "MiB", False, True),
    ("proportional memory (PSS) of all processes", "pss_all_mib", "MiB", False, True),
    ("proportional memory among their own processes only", "pss_own_mib", "MiB", False, True),
    ("proportional memory (PSS) of all processes after the threads opened", "pss_opened_mib", "MiB", False,
     "pss_all_mib"),
    ("proportional memory among their own processes only after the threads opened", "pss_opened_own_mib", "MiB",
     False, "pss_own_mib"),
    ("idle wake-ups a second", "wakeups_per_s", "/s", False, True),
    ("idle wake-ups a second, main process", "wakeups_main_per_s", "/s", False, True),
    ("idle wake-ups a second, the processes below it", "wakeups_web_per_s", "/s", False, True),
    ("idle CPU", "cpu_percent", "% of a core", False, True),
)
SYNC_ROW = "sync"


def window_rows(windows):
    """The rows of the wake-ups counted in each early window, per kind of process."""
    return tuple((f"wake-ups a second {w[0]:g} to {w[1]:g} s after the first row, {label}", window_name(w, kind),
                  "/s", False, True) for w in windows for kind, label in (("main", "main process"),
                                                                          ("web", "the processes below it")))


def samples_of(runs, name, flat):
    """A row's samples over the runs; a figure below 0 is one the run could not take."""
    if flat:
        return [v for r in runs for v in r.get(name, [])]
    return [r[name] for r in runs if r.get(name, -1) >= 0]


def row_line(title, unit, after, before=None, peer=None):
    """A row of the summary. Each side is (samples, why some or all are missing, or None); `before`
    is None where one build is measured, `peer` None where the row does not name the peer."""
    def side(name, values, why):
        if not values:
            return f"{name}not taken ({why or 'no samples'})".lstrip()
        return f"{name}{shown(values, unit)}" + (f", with some not taken ({why})" if why else "")

    parts = []
    if before is not None:
        parts.append(side("before ", *before))
    parts.append(side("after " if before is not None else "", *after))
    if peer is not None:
        theirs, why = peer
        if theirs:
            parts.append(f"Geary {shown(theirs, unit)}")
        else:
            parts.append(f"Geary's figure skipped ({why})" if why else "Geary gave no figure")
    mine = statistics.median(after[0]) if after[0] else None
    if peer is not None and peer[0] and mine is not None:
        parts.append(("after to Geary " if before is not None else "ratio of medians ")
                     + ratio(mine, statistics.median(peer[0])))
    if before is not None and before[0] and mine is not None:
        parts.append(f"after to before: medians {ratio(mine, statistics.median(before[0]))}, "
                     f"p95s {ratio(percentile(after[0], 0.95), percentile(before[0], 0.95))}")
    return f"{title}: " + "; ".join(parts)


def sync_lines(label, side, sync_query):
    """The search beside a sync of one build: with deliveries, alone, and the samples set aside."""
    quiet = [v for r in side["alone"] for v in r["samples"]]
    busy = [v for r in side["syncing"] for v in r["samples"]]
    if not (quiet and busy):
        return []
    aside = sorted(v for r in side["syncing"] for v in r["aside"])
    every = busy + aside
    return [f"{label}a search ({sync_query!r}) while a sync writes: {shown(busy, 'ms')} "
            f"({sum(r['delivered'] for r in side['syncing'])} mails delivered); alone {shown(quiet, 'ms')}; "
            f"ratio of medians {statistics.median(busy) / statistics.median(quiet):.2f}x, "
            f"of p95s {percentile(busy, 0.95) / percentile(quiet, 0.95):.2f}x; set aside as painted after a "
            f"delivery: {len(aside)} ({', '.join(f'{v:.0f}' for v in aside) or 'none'} ms)",
            f"  with those counted as the keys': {shown(every, 'ms')}, "
            f"ratio of p95s {percentile(every, 0.95) / percentile(quiet, 0.95):.2f}x"]


def new_side():
    """One build's figures over the sitting: its starts, its sync runs, and why a row was not taken."""
    return {"runs": [], "alone": [], "syncing": [], "reasons": {}}


def summary(after, before, peers, peer_absent, sync_query, windows=()):
    """The summary's lines, and whether every figure of the build measured (`after`) was taken. A row
    `before` could not give is printed as not taken, with the reason, and fails nothing."""
    lines, complete = [], True
    paired = before is not None
    for title, name, unit, flat, names_peer in START_ROWS + window_rows(windows):
        values = samples_of(after["runs"], name, flat)
        if name in ("pss_own_mib", "pss_opened_own_mib") and not values and after["runs"] and not after["reasons"].get(name):
            lines.append(f"{title}: skipped (page frames need root)")
            continue
        if name == "searches_ms":
            keys = sum(r.get("search_keys", 0) for r in after["runs"])
            title += f" (of {keys} keys" + (f" after, {sum(r.get('search_keys', 0) for r in before['runs'])} before)"
                                             if paired else ")")
        if not values and not paired:
            lines.append(f"{title}: no samples")
            complete = False
            continue
        complete = complete and bool(values)
        peer = None
        if names_peer:
            theirs = names_peer if isinstance(names_peer, str) else name
            peer = (samples_of(peers, theirs, flat), None) if peers else ([], peer_absent)
            if not peers and not peer_absent:
                peer = None
        lines.append(row_line(title, unit, (values, after["reasons"].get(name)),
                              (samples_of(before["runs"], name, flat), before["reasons"].get(name)) if paired else None,
                              peer))
    if paired:
        lines += sync_lines("before: ", before, sync_query)
    mine = sync_lines("after: " if paired else "", after, sync_query)
    lines += mine
    if (after["alone"] or after["syncing"]) and not mine:
        lines.append("a search while a sync writes: no samples")
        complete = False
    if paired and (after["alone"] or after["syncing"] or before["reasons"].get(SYNC_ROW)):
        lines.append(row_line(f"a search ({sync_query!r}) while a sync writes", "ms",
                              ([v for r in after["syncing"] for v in r["samples"]], after["reasons"].get(SYNC_ROW)),
                              ([v for r in before["syncing"] for v in r["samples"]], before["reasons"].get(SYNC_ROW))))
    return lines, complete


def round_order(names, number):
    """The order of the starts in round `number` (from 1): each round rotates the last one's, so no
    side always starts first or after the same other."""
    shift = (number - 1) % len(names)
    return names[shift:] + names[:shift]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("velmo")
    parser.add_argument("--before", metavar="BUILD/app/velmo",
                        help="a second build measured in the same sitting, its starts alternating with the others")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--moves", type=int, default=20, help="j and k presses a run, alternating")
    parser.add_argument("--archives", type=int, default=10)
    parser.add_argument("--opens", type=int, default=10, help="threads opened with Return a run")
    parser.add_argument("--palettes", type=int, default=10)
    parser.add_argument("--searches", type=int, default=len(SEARCH_QUERIES), help="queries typed a run")
    parser.add_argument("--search-timeout-ms", type=int, default=800,
                        help="how long a search key waits for the rows to change before it gives no sample")
    parser.add_argument("--sync-runs", type=int, default=2,
                        help="pairs of fake-account runs, one with mail delivered and one without")
    parser.add_argument("--sync-searches", type=int, default=5, help="times the query is typed a run")
    parser.add_argument("--sync-query", default="invoice", help="the query typed beside the sync, letters only")
    parser.add_argument("--sync-seconds", type=float, default=40, help="how long the fake Gmail delivers")
    parser.add_argument("--deliver-every-ms", type=int, default=250)
    parser.add_argument("--fake-threads", type=int, default=2000)
    parser.add_argument("--memory-after", type=float, default=5,
                        help="seconds after the first row, and after the last thread opened")
    parser.add_argument("--pss-opens", type=int, default=20, help="threads opened a run before the memory is read")
    parser.add_argument("--windows", type=parse_windows, default=parse_windows("5-15,35-45"),
                        help="seconds after the first row wake-ups are counted in before any key, as 5-15,35-45")
    parser.add_argument("--idle-settle", type=float, default=10,
                        help="seconds at least between the last key and the idle window")
    parser.add_argument("--archive-pace-ms", type=int, default=300, help="pause after each a (archive)")
    parser.add_argument("--busy-cores", type=int, default=0,
                        help="cores kept busy by loops of this program's own during the whole sitting")
    parser.add_argument("--idle-after", type=float, default=60, help="seconds after the first row")
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--pace-ms", type=int, default=150, help="pause after each key")
    parser.add_argument("--probe", help="the window_probe program (default: BUILD/tools/window_probe)")
    parser.add_argument("--geary", default=shutil.which("geary"))
    parser.add_argument("--no-peer", action="store_true", help="leave Geary out")
    options = parser.parse_args()
    build = os.path.dirname(os.path.dirname(os.path.abspath(options.velmo)))
    options.probe = options.probe or os.path.join(build, "tools", "window_probe")
    options.reader = os.path.join(os.path.dirname(os.path.abspath(options.velmo)), "accessible_reader")
    for needed in (options.probe, options.reader) + ((options.before,) if options.before else ()):
        if not os.access(needed, os.X_OK):
            print(f"no {needed}: build the velmo, window_probe and accessible_reader targets")
            return 1
    if options.no_peer:
        options.geary = None
    elif not options.geary:
        print("Geary is not installed (scripts/setup --peer): its figures are skipped")
    loops = busy_loops(options.busy_cores)
    try:
        return window_figures.with_window_manager(False, lambda: measure(options))
    finally:
        for loop in loops:
            stop(loop)


def run_line(number, label, figures):
    return (f"run {number} {label}: painted {figures['painted_ms']:.0f} ms, first row "
            f"{figures['row_ms']:.0f} ms, stall {figures['stall_ms']:.0f} ms (from "
            f"{figures['stall_at_ms']:.0f}), j/k {median_or_nan(figures['moves_ms']):.1f}, a "
            f"{median_or_nan(figures['archives_ms']):.1f}, Return "
            f"{median_or_nan(figures['opens_ms']):.1f}, Ctrl+K "
            f"{median_or_nan(figures['palettes_ms']):.1f}, search key "
            f"{median_or_nan(figures['searches_ms']):.1f}"
            f" ms ({len(figures['searches_ms'])} of {figures['search_keys']} keys), RSS "
            f"{figures['rss_main_mib']:.0f} / {figures['rss_all_mib']:.0f} MiB in "
            f"{figures['processes']} processes, PSS {figures['pss_all_mib']:.0f} MiB ("
            f"{figures['pss_own_mib']:.0f} among them), idle "
            f"{figures['wakeups_per_s']:.1f} wake-ups/s, {figures['cpu_percent']:.2f} % CPU; "
            f"first letters {median_or_nan(figures['first_letters_ms']):.1f} ms, PSS after "
            f"threads opened {figures['pss_opened_mib']:.0f} MiB ({figures['pss_opened_own_mib']:.0f} among them); "
            f"{early_line(figures)}; "
            f"load {os.getloadavg()[0]:.1f}")


def early_line(figures):
    """The early windows' wake-ups of one run, main process / the ones below it."""
    found = [(name, value) for name, value in figures.items() if name.startswith("wakeups_") and name.endswith("_main")
             and name != "wakeups_main_per_s"]
    return "wake-ups " + ", ".join(
        f"{name.split('_')[1]}-{name.split('_')[2]} s {value:.1f} / {figures[name[:-4] + 'web']:.1f}"
        for name, value in found) if found else "no early windows"


def measure(options):
    print(f"load before: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}"
          + (f"; {options.busy_cores} cores kept busy" if options.busy_cores else ""), flush=True)
    try:
        regions = calibrate(options)
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print(f"calibration: FAILED: {error}")
        return 1
    print(f"regions: row {regions['row']}, two rows {regions['two_rows']}, rows {regions['rows']}, "
          f"palette {regions['palette']}, {len(regions['bodies'])} bodies from {regions['bodies'][0]}", flush=True)
    # The build measured is "velmo" alone, "after" beside a --before build.
    builds = {"before": options.before, "after": options.velmo} if options.before else {"velmo": options.velmo}
    sides = {label: new_side() for label in builds}
    peers = []

    def not_taken(label, names, error):
        """The before build's rows it could not give; any other build's end the sitting."""
        if label != "before":
            raise RuntimeError(error)
        for name in names:
            sides[label]["reasons"].setdefault(name, error)

    try:
        for number in range(1, options.runs + 1):
            for which in round_order(list(builds) + (["geary"] if options.geary else []), number):
                if which != "geary":
                    try:
                        figures, missing = velmo_run(options, regions, builds[which])
                    except (RuntimeError, subprocess.TimeoutExpired) as error:
                        not_taken(which, [name for _, name, *_ in START_ROWS + window_rows(options.windows)], str(error))
                        print(f"run {number} {which}: not taken: {error}", flush=True)
                        continue
                    for name, why in missing.items():
                        not_taken(which, [name], why)
                    sides[which]["runs"].append(figures)
                    print(run_line(number, which, figures), flush=True)
                else:
                    figures = geary_run(options)
                    peers.append(figures)
                    print(f"run {number} Geary: painted {figures['painted_ms']:.0f} ms, stall "
                          f"{figures['stall_ms']:.0f} ms, RSS {figures['rss_main_mib']:.0f} / "
                          f"{figures['rss_all_mib']:.0f} MiB in {figures['processes']} processes, PSS "
                          f"{figures['pss_all_mib']:.0f} MiB ({figures['pss_own_mib']:.0f} among them), idle "
                          f"{figures['wakeups_per_s']:.1f} wake-ups/s, {figures['cpu_percent']:.2f} % CPU; "
                          f"{early_line(figures)}; load {os.getloadavg()[0]:.1f}", flush=True)
        for number in range(1, options.sync_runs + 1):
            for index, which in enumerate(round_order(list(builds), number)):
                for delivering in ([False, True] if (number + index) % 2 else [True, False]):
                    kind = "while delivering" if delivering else "alone"
                    try:
                        found = sync_search_run(options, regions, delivering, builds[which])
                    except (RuntimeError, subprocess.TimeoutExpired) as error:
                        not_taken(which, [SYNC_ROW], str(error))
                        print(f"sync run {number} {which} {kind}: not taken: {error}", flush=True)
                        continue
                    sides[which]["syncing" if delivering else "alone"].append(found)
                    print(f"sync run {number} {which} {kind}: search key "
                          f"{median_or_nan(found['samples']):.1f} ms "
                          f"({len(found['samples'])} of {found['keys']} keys, {len(found['aside'])} set aside, "
                          f"{found['delivered']} delivered); inside: {found['inside']}; "
                          f"load {os.getloadavg()[0]:.1f}", flush=True)
    except (RuntimeError, subprocess.TimeoutExpired) as error:
        print(f"FAILED: {error}")
        return 1
    print(f"load after: {os.getloadavg()[0]:.1f} {os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}")
    measured = sides["after" if options.before else "velmo"]
    print(f"over {len(measured['runs'])} starts of velmo"
          + (f" (and {len(sides['before']['runs'])} of the build before)" if options.before else "")
          + (f" and {len(peers)} of Geary:" if peers else ":"))
    absent = None if options.geary else ("--no-peer" if options.no_peer else "not installed: scripts/setup --peer")
    lines, complete = summary(measured, sides.get("before"), peers, absent, options.sync_query, options.windows)
    print("\n".join(lines))
    return 0 if complete else 1


if __name__ == "__main__":
    sys.exit(main())
