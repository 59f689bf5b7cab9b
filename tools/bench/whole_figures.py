#!/usr/bin/env python3
"""The whole product's figures, from the real application in fresh homes:

    run_under_xvfb dbus-run-session -- whole_figures.py PATH/TO/VELMO [--runs 10]
        [--store-threads 100000] [--idle-seconds 60] [--wake-seconds 30] [--only cold,store,day,idle,size]

Build it with `scripts/configure release` first (the build users run). Each figure is taken over
`--runs` runs and printed as its median and its worst:

- cold start to the first thread row, on the practice mailbox and on a `--store-fixture` store of
  `--store-threads` synced threads (seeded once, its data folder copied into each run's home): the
  "cold start to first thread row" line the application logs once a row is drawn, from the
  process's start. The program and its libraries are in the page cache after the first run, as
  on a desktop where it was started before; the store is read through the page cache too.
- resident memory after a day's use: the input script day_script.txt beside this file (forty
  threads opened, archives, a snooze and its undo, searches, the palette, a mail written and sent,
  settings, a to-do made from a thread) played on the practice mailbox by the debug driver; once
  it logs "Input script ended" and its state dump shows the mail sent and the to-do made, the main
  process's VmRSS and VmHWM (its peak) from /proc, and apart the web content processes' (its
  children's) proportional set size, which counts the pages they share once.
- idle CPU over `--idle-seconds` with the window open on the practice mailbox and nothing
  happening, once its start has settled: the user and system time of the process and of its
  children (the web content processes) from /proc/PID/stat before and after; then, over
  `--wake-seconds` (30), their wake-ups, the poll and ppoll calls that strace counts: the main thread's (the GLib
  main loop), all the main process's threads' and the web processes', with the main loop's most
  frequent poll timeouts, which name the period of a timer that keeps waking it. Each thread's
  first call is left out: it is the wait strace found the thread in when it attached.
- sizes: the built program, unstripped and stripped, and the install a user has: the project makes
  no package and has no install rules; a per-user install is one version folder under
  ~/.local/lib/velmo holding bin/velmo (what the updater unpacks from an update's archive, and what
  check_update_install.sh lays out), so that tree is measured as it stands on disk, stripped, and
  as an update's xz-compressed tar archive.

Each run also prints the share of the machine's busy CPU time its host took back (steal time).
A window manager is announced on the server first, as window_figures.py does (`--bare-server`
leaves it out). Exits 1 when a run gave no figure.
"""
import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tarfile
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_figures import (COLD_START, STORE_FILE, cpu_times, fresh_home, launch, resident_kib,  # noqa: E402
                            stop, store_template, wait_for, with_window_manager)

HERE = os.path.dirname(os.path.abspath(__file__))
DAY_SCRIPT = os.path.join(HERE, "day_script.txt")
SCRIPT_ENDED = "Input script ended"
# What the day's state dump must show for the day to count: the mail went and the to-do was made.
DAY_DONE = ("outgoing: sent", "todo undo: Added to Today")
POLL = re.compile(r"^(\d+) +(?:poll|ppoll)\((.*)$", re.M)
# poll(fds, count, milliseconds) or ppoll(fds, count, {tv_sec, tv_nsec} or NULL, ...).
POLL_TIMEOUT = re.compile(r"\], \d+, (?:(-?\d+)|\{tv_sec=(\d+), tv_nsec=(\d+)\}|(NULL))")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def day_script():
    """The day's steps as one --script argument: the file's lines joined, its comments left out."""
    with open(DAY_SCRIPT) as f:
        return " ".join(line.split("#", 1)[0].strip() for line in f if line.split("#", 1)[0].strip())


def children(pid):
    """The process's descendants' ids (the web content processes and their helpers)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    # The command name may hold spaces; the fields after its ")" are plain.
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue  # gone between the listing and the read
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, its_parent in parents.items():
            if its_parent == parent:
                found.append(child)
                frontier.append(child)
    return found


def proportional_kib(pid):
    """The process's proportional set size in KiB: its resident pages, each shared one divided among
    the processes that map it, so that the web processes' sum counts their shared libraries once."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass  # gone, or not ours to read: counted as nothing
    return 0


PAGE_PRESENT = 1 << 63
PAGE_FRAME = (1 << 55) - 1


def resident_frames(pid):
    """The page frames resident in the process's mappings, from /proc/PID/pagemap; none where the
    kernel hides frame numbers (they read 0 without CAP_SYS_ADMIN) or the process is gone."""
    frames, hidden = [], False
    try:
        with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
            for line in maps:
                span = line.split(None, 1)[0]
                if line.rstrip().endswith("[vsyscall]"):
                    continue
                low, high = (int(x, 16) // 4096 for x in span.split("-"))
                # A reserved range's untouched pages read as zeros: skipped a chunk at a time.
                for start in range(low, high, 1 << 16):
                    count = min(1 << 16, high - start)
                    pagemap.seek(start * 8)
                    raw = pagemap.read(count * 8)
                    if raw.count(0) == len(raw):
                        continue
                    for (entry,) in struct.iter_unpack("Q", raw):
                        if entry & PAGE_PRESENT:
                            frame = entry & PAGE_FRAME
                            hidden = hidden or frame == 0
                            frames.append(frame)
    except OSError:
        return None  # gone, or not ours to read
    return None if hidden else frames


def own_proportional_kib(pids):
    """The processes' proportional set size counted among themselves only: each resident page
    divided by how many of these processes map it. Unlike smaps' Pss it does not move with what else
    on the machine maps the same libraries (another client's processes, a parallel test), so two
    builds compare on a shared machine. None without the frame numbers (not root)."""
    counts, mapped = {}, []
    for pid in pids:
        frames = resident_frames(pid)
        if frames is None:
            return None
        unique = set(frames)
        mapped.append(frames)
        for frame in unique:
            counts[frame] = counts.get(frame, 0) + 1
    return sum(4.0 / counts[frame] for frames in mapped for frame in frames)


def cpu_seconds(pid):
    """User and system time of the process, all its threads, in seconds; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    # After the name: state is field 3, utime and stime fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def tree_cpu_seconds(pid):
    return cpu_seconds(pid) + sum(cpu_seconds(child) for child in children(pid))


def started_window(process, text, seconds=120):
    """The cold-start line once the window drew its first row, and the window's X id."""
    cold = wait_for(lambda: COLD_START.search(text()), seconds)
    if not cold:
        raise RuntimeError(f"no first thread row within {seconds} s")
    window = wait_for(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(process.pid), "--name", "^Velmo$"],
        capture_output=True, text=True).stdout.strip(), 30)
    if not window:
        raise RuntimeError("no window")
    return cold, window.splitlines()[0]


def steal(before):
    after = cpu_times()
    if before and after and after[0] > before[0]:
        return 100.0 * (after[1] - before[1]) / (after[0] - before[0])
    return None


def cold_run(velmo, template):
    """Milliseconds from the process's start to its first thread row, and the rows' count."""
    home, env = fresh_home()
    arguments = []
    if template:
        shutil.copytree(os.path.join(template, "data"), os.path.join(home, "data"))
        arguments = [f"--store={STORE_FILE}"]
    process, text = launch(velmo, arguments, home, env)
    try:
        cold, _ = started_window(process, text)
        return int(cold.group(1)), int(cold.group(2))
    finally:
        stop(process, home)


def day_run(velmo):
    """The main process's VmRSS and VmHWM and its children's PSS, in MiB, after the day."""
    home, env = fresh_home(runtime=True)
    process, text = launch(velmo, ["--test-harness", "--script=" + day_script()], home, env)
    try:
        started_window(process, text)
        # The script runs about ninety seconds; a loaded machine stretches its waits.
        if not wait_for(lambda: SCRIPT_ENDED in text() or process.poll() is not None, 600, step=0.5):
            raise RuntimeError("the day's script did not end within 600 s")
        if process.poll() is not None:
            raise RuntimeError(f"ended during the day with status {process.returncode}")
        dump = os.path.join(env["XDG_RUNTIME_DIR"], "velmo", "velmo-state-day.txt")
        with open(dump) as f:
            state = f.read()
        missing = [line for line in DAY_DONE if line not in state]
        if missing:
            raise RuntimeError(f"the day's state dump lacks {missing}")
        web = sum(proportional_kib(child) for child in children(process.pid))
        return resident_kib(process.pid) / 1024.0, resident_kib(process.pid, "VmHWM") / 1024.0, web / 1024.0
    finally:
        stop(process, home)


def settle(pid, seconds=60, quiet=0.02):
    """Waits until the process and its children used under `quiet` CPU seconds in each of three
    seconds running (its start's loading and the web processes' start are over)."""
    calm = [0, tree_cpu_seconds(pid)]

    def settled():
        time.sleep(1.0)
        now = tree_cpu_seconds(pid)
        calm[0] = calm[0] + 1 if now - calm[1] < quiet else 0
        calm[1] = now
        return calm[0] >= 3

    return wait_for(settled, seconds, step=0)


def threads_of(processes):
    """Each thread's id and the process it belongs to."""
    owners = {}
    for owner in processes:
        try:
            owners.update({int(tid): owner for tid in os.listdir(f"/proc/{owner}/task")})
        except OSError:
            continue  # the process ended
    return owners


def idle_run(velmo, seconds, wake_seconds):
    """CPU use of the main process and of its children over the window, in per cent of one core;
    the poll calls of the main thread, of all the main process's threads and of its children, per
    second; and the main loop's commonest poll timeouts."""
    home, env = fresh_home()
    process, text = launch(velmo, [], home, env)
    tracer = None
    try:
        started_window(process, text)
        if not settle(process.pid):
            raise RuntimeError("the start did not settle within 60 s")
        processes = [process.pid] + children(process.pid)
        # CPU time first, untraced: stopping each of some two hundred threads to attach a tracer
        # costs the process more than its idle second.
        main, web = cpu_seconds(process.pid), sum(cpu_seconds(child) for child in processes[1:])
        time.sleep(seconds)
        main = cpu_seconds(process.pid) - main
        web = sum(cpu_seconds(child) for child in processes[1:]) - web
        trace = os.path.join(home, "strace")
        attach = [argument for pid in processes for argument in ("-p", str(pid))]
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=poll,ppoll", "-o", trace, *attach],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(wake_seconds)
        owners = threads_of(processes)
        tracer.terminate()
        tracer.wait(30)
        tracer = None
        with open(trace, errors="replace") as f:
            calls = [(int(tid), arguments) for tid, arguments in POLL.findall(f.read())]
        # An idle thread sits in its wait when strace attaches, which shows that wait as a call:
        # each thread's first call is left out.
        seen = set()
        calls = [call for call in calls if call[0] in seen or seen.add(call[0])]
        main_calls = [arguments for tid, arguments in calls if tid == process.pid]
        timeouts = {}
        for arguments in main_calls:
            found = POLL_TIMEOUT.search(arguments)
            if found:
                if found.group(1) is not None:
                    value = found.group(1)
                elif found.group(4):
                    value = "-1"  # ppoll without a timeout waits for a descriptor alone
                else:
                    value = str(int(found.group(2)) * 1000 + int(found.group(3)) // 1000000)
                timeouts[value] = timeouts.get(value, 0) + 1
        common = sorted(timeouts.items(), key=lambda item: -item[1])[:4]
        in_main_process = sum(1 for tid, _ in calls if owners.get(tid) == process.pid)
        return {"main_cpu_percent": 100.0 * main / seconds, "web_cpu_percent": 100.0 * web / seconds,
                "main_wakes_per_s": len(main_calls) / wake_seconds,
                "process_wakes_per_s": in_main_process / wake_seconds,
                "web_wakes_per_s": (len(calls) - in_main_process) / wake_seconds, "web_processes": len(processes) - 1,
                "timeouts": ", ".join(f"{count}x {value} ms" for value, count in common) or "none"}
    finally:
        if tracer:
            tracer.kill()
            tracer.wait()
        stop(process, home)


def tree_bytes(folder):
    return sum(os.lstat(os.path.join(root, name)).st_size for root, _, names in os.walk(folder) for name in names)


def sizes(velmo):
    """MiB of the program unstripped and stripped, and of a per-user install's version folder as it
    stands, stripped and as an update's xz archive."""
    work = tempfile.mkdtemp(prefix="velmo-sizes.")
    try:
        stripped = os.path.join(work, "velmo")
        subprocess.run(["strip", "--strip-all", "-o", stripped, velmo], check=True)
        # The updater's layout: ~/.local/lib/velmo/<version>/bin/velmo.
        version = os.path.join(work, "lib", "velmo", "1.0.0")
        os.makedirs(os.path.join(version, "bin"))
        shutil.copy2(velmo, os.path.join(version, "bin", "velmo"))
        installed = tree_bytes(version)
        shutil.copy2(stripped, os.path.join(version, "bin", "velmo"))
        archive = os.path.join(work, "velmo-1.0.0.tar.xz")
        with tarfile.open(archive, "w:xz") as tar:
            tar.add(os.path.join(version, "bin"), arcname="bin")
        mib = 1024.0 * 1024.0
        return {"program": os.path.getsize(velmo) / mib, "stripped": os.path.getsize(stripped) / mib,
                "installed": installed / mib, "installed_stripped": tree_bytes(version) / mib,
                "archive": os.path.getsize(archive) / mib}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def summary(name, values, unit, digits=1):
    if not values:
        print(f"{name}: no samples")
        return
    print(f"{name}: median {statistics.median(values):.{digits}f} {unit}, worst {max(values):.{digits}f} {unit} "
          f"({len(values)} runs)", flush=True)


def measure(options):
    wanted = set(options.only.split(","))
    complete = True

    def runs(title, run, show):
        nonlocal complete
        results = []
        for number in range(1, options.runs + 1):
            before = cpu_times()
            try:
                result = run()
            except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
                print(f"{title} run {number}: FAILED: {error}", flush=True)
                complete = False
                return results
            taken = steal(before)
            print(f"{title} run {number}: {show(result)}, host steal "
                  f"{taken if taken is not None else float('nan'):.0f} % of busy CPU time", flush=True)
            results.append(result)
        return results

    if "cold" in wanted:
        found = runs("cold start, practice mailbox", lambda: cold_run(options.velmo, None),
                     lambda r: f"{r[0]} ms ({r[1]} threads)")
        summary("cold start to first thread row, practice mailbox", [r[0] for r in found], "ms")
    if "store" in wanted:
        try:
            # Seeding 100,000 threads takes minutes on two busy cores.
            template = store_template(options.velmo, options.store_threads, 1800)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"the {options.store_threads}-thread store: FAILED: {error}")
            template, complete = None, False
        if template:
            try:
                found = runs(f"cold start, {options.store_threads}-thread store",
                             lambda: cold_run(options.velmo, template), lambda r: f"{r[0]} ms ({r[1]} threads)")
                summary(f"cold start to first thread row, {options.store_threads}-thread store",
                        [r[0] for r in found], "ms")
            finally:
                shutil.rmtree(template, ignore_errors=True)
    if "day" in wanted:
        found = runs("a day's script", lambda: day_run(options.velmo),
                     lambda r: f"VmRSS {r[0]:.0f} MiB, VmHWM {r[1]:.0f} MiB, web processes' PSS {r[2]:.0f} MiB")
        summary("main process VmRSS after a day's script", [r[0] for r in found], "MiB")
        summary("main process VmHWM after a day's script", [r[1] for r in found], "MiB")
        summary("web content processes' proportional set size after a day's script", [r[2] for r in found], "MiB")
    if "idle" in wanted:
        found = runs(f"idle {options.idle_seconds} s", lambda: idle_run(options.velmo, options.idle_seconds, options.wake_seconds),
                     lambda r: f"main process {r['main_cpu_percent']:.2f} % CPU, {r['web_processes']} web processes "
                               f"{r['web_cpu_percent']:.2f} %; polls per second: main loop "
                               f"{r['main_wakes_per_s']:.2f} (timeouts {r['timeouts']}), all the main process's "
                               f"threads {r['process_wakes_per_s']:.2f}, web processes {r['web_wakes_per_s']:.2f}")
        summary("idle CPU of the main process, % of one core", [r["main_cpu_percent"] for r in found], "%", 2)
        summary("idle CPU of the web content processes, % of one core", [r["web_cpu_percent"] for r in found], "%", 2)
        summary("idle wake-ups of the main loop", [r["main_wakes_per_s"] for r in found], "per s", 2)
        summary("idle wake-ups of all the main process's threads", [r["process_wakes_per_s"] for r in found], "per s", 2)
        summary("idle wake-ups of the web content processes", [r["web_wakes_per_s"] for r in found], "per s", 2)
    if "size" in wanted:
        measured = sizes(options.velmo)
        print(f"the built program: {measured['program']:.1f} MiB, stripped {measured['stripped']:.1f} MiB; "
              f"a per-user install (no package is made): {measured['installed']:.1f} MiB as built, "
              f"{measured['installed_stripped']:.1f} MiB stripped, {measured['archive']:.1f} MiB as an update's "
              f"tar.xz", flush=True)
    return 0 if complete else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("velmo")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--store-threads", type=int, default=100000, help="threads of the generated store")
    parser.add_argument("--idle-seconds", type=int, default=60, help="the idle window whose CPU time is taken")
    parser.add_argument("--wake-seconds", type=int, default=30, help="the window after it whose wake-ups are counted")
    parser.add_argument("--only", default="cold,store,day,idle,size", help="the figures to take, comma-separated")
    parser.add_argument("--bare-server", action="store_true", help="announce no window manager")
    options = parser.parse_args()
    return with_window_manager(options.bare_server, lambda: measure(options))


if __name__ == "__main__":
    sys.exit(main())
