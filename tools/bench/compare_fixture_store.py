#!/usr/bin/env python3
"""Runs bench_fixture_store of two builds side by side and prints each figure's median with its spread.

    taskset -c 9,10 tools/bench/compare_fixture_store.py OLD_BUILD NEW_BUILD [--rounds 5] [threads ...]

Each run is a process of its own, and the two builds swap places every round (old first in odd
rounds, new first in even ones), since on a shared machine a figure taken in one process after
another's drifts with the load and the page cache, and two builds measured in turn inside one
process never see the same state. The figures are the search medians, the inbox reads and the
fixture write's ratio to its trigger-free reference, each as the median of the rounds with the
lowest and highest beside it, and the new build's median over the old's. The CPU set is inherited:
run it under taskset. The fixtures go to a temporary folder below NEW_BUILD (they are large at
500,000 threads) and are removed after each run.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

FIGURES = [
    # A typical search is keyed by its query: the label column before it is 22 characters wide on
    # some heads and 23 on others, but every head pads the query to 22 before its hit count, so the
    # query is the shortest field of 22 or more characters that starts a word.
    (re.compile(r"^\s+search .* (\S.{21,}?)\s*\d+ hits.*median of ten: ([\d.]+) ms"), "{} (ms)"),
    (re.compile(r"^\s+broad search (\S+) .*median of ten: ([\d.]+) ms"), "broad {} (ms)"),
    (re.compile(r"^\s+(inbox page) of .*median: ([\d.]+) ms"), "{} (ms)"),
    (re.compile(r"^\s+(inbox threads per stack) .*median: ([\d.]+) ms"), "{} (ms)"),
    (re.compile(r"^\s+(point read of one thread) .*median: ([\d.]+) ms"), "{} (ms)"),
    (re.compile(r"^\s+(write) time: .*: ([\d.]+)x"), "{} beside its trigger-free reference (x)"),
]
SIZE_LINE = re.compile(r"^(\d+) threads$")


def figures_of(output):
    """(size, figure) -> value for one run's output."""
    found = {}
    size = None
    for line in output.splitlines():
        heading = SIZE_LINE.match(line)
        if heading:
            size = int(heading.group(1))
            continue
        for pattern, label in FIGURES:
            match = pattern.match(line)
            if match and size is not None:
                found[(size, label.format(match.group(1).strip()))] = float(match.group(2))
                break
    return found


def run(build, sizes, scratch):
    program = os.path.join(build, "tools", "bench_fixture_store")
    folder = tempfile.mkdtemp(dir=scratch)
    try:
        result = subprocess.run([program, *sizes], env={**os.environ, "TMPDIR": folder}, capture_output=True,
                                text=True, check=False)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if result.returncode != 0:
        sys.exit(f"{program} failed ({result.returncode}):\n{result.stderr}")
    return figures_of(result.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("sizes", nargs="*", default=["100000"])
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_intermixed_args()
    scratch = tempfile.mkdtemp(prefix="compare-fixture-", dir=arguments.new)
    samples = {"old": {}, "new": {}}
    try:
        for round_number in range(arguments.rounds):
            order = ["old", "new"] if round_number % 2 == 0 else ["new", "old"]
            for which in order:
                for key, value in run(getattr(arguments, which), arguments.sizes, scratch).items():
                    samples[which].setdefault(key, []).append(value)
            print(f"round {round_number + 1} of {arguments.rounds} done", file=sys.stderr)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    def shown(values):
        return f"{statistics.median(values):9.3f} [{min(values):.3f}-{max(values):.3f}]"

    for key in sorted(samples["old"].keys() | samples["new"].keys()):
        old, new = samples["old"].get(key), samples["new"].get(key)
        line = f"{key[0] // 1000:4d}k  {key[1]:52s}"
        line += f"  old {shown(old)}" if old else "  old -"
        line += f"  new {shown(new)}" if new else "  new -"
        if old and new and statistics.median(old) > 0:
            line += f"  {statistics.median(new) / statistics.median(old):.2f}x"
        print(line)


if __name__ == "__main__":
    main()
