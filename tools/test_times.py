#!/usr/bin/env python3
"""Keeps each test case's time from the last run in <build>/test-times.tsv, read from the shards'
result files in <build>/test-results/. The test programs deal their shards by these times.

    tools/test_times.py [build-folder]

Cases the last run did not reach (a filtered run, a shard stopped by its budget) keep the time an
earlier run recorded."""
import glob
import os
import sys
import xml.etree.ElementTree as ET


def read_times(path):
    times = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as file:
            for line in file:
                name, _, seconds = line.rstrip("\n").partition("\t")
                try:
                    times[name] = float(seconds)
                except ValueError:
                    pass
    return times


def case_times(results):
    """{Suite.Name: seconds} of every case that ran, from GoogleTest's XML result files."""
    times = {}
    for path in glob.glob(os.path.join(results, "*.xml")):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        for case in root.iter("testcase"):
            if case.get("result", "completed") != "completed":
                continue
            times[case.get("classname") + "." + case.get("name")] = float(case.get("time", "0"))
    return times


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    path = os.path.join(build, "test-times.tsv")
    times = read_times(path)
    times.update(case_times(os.path.join(build, "test-results")))
    with open(path + ".new", "w", encoding="utf-8") as file:
        for name in sorted(times):
            file.write(f"{name}\t{times[name]:.3f}\n")
    os.replace(path + ".new", path)


if __name__ == "__main__":
    main()
