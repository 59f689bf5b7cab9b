#!/usr/bin/env python3
"""Measures the fixture write beside its trigger-free reference, a process a write, in alternating order.

    taskset -c 9,10 tools/bench/fixture_write_ratio.py BUILD [--rounds 6] [threads ...]

bench_fixture_store writes the fixture mailbox into a store as it ships ("write-store") and into
one without the triggers that keep message_thread_date ("write-reference"). Written one after the
other in one process, the second write meets the page cache, the file system's dirty pages and
the allocator the first left, which swung the ratio from 0.83x to 1.81x. Here each write is a
process of its own and the two swap places every round (the reference first in odd rounds); each
size's figure is the median of the rounds' ratios, each round's store write over the reference
written beside it, with their lowest and highest and both writes' medians. The CPU set is
inherited: run it under taskset. The stores go to a temporary folder below BUILD.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

LINE = re.compile(r"^(\d+) threads: (store|reference) write time (\d+) ms")


def write_times(build, which, sizes, scratch):
    """threads -> milliseconds of one process writing each size."""
    program = os.path.join(build, "tools", "bench_fixture_store")
    folder = tempfile.mkdtemp(dir=scratch)
    try:
        result = subprocess.run([program, f"write-{which}", *sizes], env={**os.environ, "TMPDIR": folder},
                                capture_output=True, text=True, check=False)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if result.returncode != 0:
        sys.exit(f"{program} failed ({result.returncode}):\n{result.stderr}")
    times = {}
    for line in result.stdout.splitlines():
        match = LINE.match(line)
        if match and match.group(2) == which:
            times[int(match.group(1))] = float(match.group(3))
    if len(times) != len(sizes):
        sys.exit(f"{program} wrote no time for every size:\n{result.stdout}")
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("sizes", nargs="*", default=["100000"])
    parser.add_argument("--rounds", type=int, default=6)
    arguments = parser.parse_intermixed_args()
    scratch = tempfile.mkdtemp(prefix="fixture-write-", dir=arguments.build)
    samples = {"store": {}, "reference": {}}
    ratios = {}
    try:
        for round_number in range(arguments.rounds):
            order = ["reference", "store"] if round_number % 2 == 0 else ["store", "reference"]
            this_round = {which: write_times(arguments.build, which, arguments.sizes, scratch) for which in order}
            for size, store_time in this_round["store"].items():
                reference_time = this_round["reference"][size]
                samples["store"].setdefault(size, []).append(store_time)
                samples["reference"].setdefault(size, []).append(reference_time)
                ratios.setdefault(size, []).append(store_time / reference_time)
            print(f"round {round_number + 1} of {arguments.rounds} done", file=sys.stderr)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for size in sorted(ratios):
        print(f"{size // 1000:4d}k  store {statistics.median(samples['store'][size]):8.0f} ms"
              f"  reference {statistics.median(samples['reference'][size]):8.0f} ms"
              f"  ratio {statistics.median(ratios[size]):.2f}x [{min(ratios[size]):.2f}-{max(ratios[size]):.2f}]"
              f" (aim: at most 1.2x)")


if __name__ == "__main__":
    main()
