#!/usr/bin/env python3
"""Prints, for each test that failed in the last CTest run of a build folder, the few lines that
say why: the case it was in, the cases that failed, and the head of the first sanitizer report,
abort or exception. A CI log keeps only its head and tail, and a failing test's own output lies in
the middle, so scripts/test prints this last.

    tools/failure_digest.py [build-folder]"""
import os
import re
import sys

# The lines that say why a test program stopped, and the frames of the first stack trace after them.
REASON = re.compile(
    r"ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:|SUMMARY: |"
    r"terminate called|what\(\):|Assertion .* failed|ran past its budget|: Failure$|^\s*(Expected|Value of:|Which is:|Actual:)|"
    r"Segmentation fault|Aborted|^FAIL: |Terminated by signal|Exited with code|"
    r"free\(\): |malloc\(\): |munmap_chunk|double free|corrupted "
)
FRAME = re.compile(r"^\s*#\d+ ")
FRAMES_KEPT = 8
MESSAGE_LINES = 2
REASONS_KEPT = 8
TESTS_KEPT = 4


def sections(log):
    """(name, output, passed) for each test in CTest's LastTest.log."""
    pattern = re.compile(
        r'^\d+/\d+ Test: (?P<name>.+?)\n.*?^Output:\n-+\n(?P<output>.*?)<end of output>\n.*?^Test (?P<result>Passed|Failed)',
        re.S | re.M,
    )
    for match in pattern.finditer(log):
        yield match["name"], match["output"], match["result"] == "Passed"


def digest(output):
    lines = output.splitlines()
    running, failed = None, []
    for line in lines:
        if line.startswith("[ RUN      ] "):
            running = line[13:].strip()
        elif line.startswith(("[       OK ] ", "[  SKIPPED ] ")):
            running = None
        elif line.startswith("[  FAILED  ] ") and "," not in line and " listed below" not in line:
            name = line[13:].split(" (")[0].strip()
            if name not in failed:
                failed.append(name)
            running = None
    said = []
    if running:
        said.append(f"stopped in: {running}")
    if failed:
        said.append("failed: " + ", ".join(failed[:6]) + (" …" if len(failed) > 6 else ""))
    reasons, frames, message = [], 0, 0
    # A death test's child speaks through its parent, each line behind this mark.
    lines = [line.removeprefix("[  DEATH   ] ") for line in lines]
    for line in lines:
        if FRAME.match(line) and reasons and frames < FRAMES_KEPT:
            reasons.append(line.strip()[:200])
            frames += 1
        elif (message or REASON.search(line)) and len(reasons) - frames < REASONS_KEPT:
            reasons.append(line.strip()[:200])
            # Google Test's own words follow its "file:line: Failure" (an exception's text, say),
            # whatever they look like.
            message = MESSAGE_LINES if line.endswith(": Failure") else max(0, message - 1)
    said.extend(reasons)
    if not said:
        said = [line[:200] for line in lines[-6:]]
    return said


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    path = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return
    with open(path, encoding="utf-8", errors="replace") as file:
        log = file.read()
    failing = [(name, output) for name, output, passed in sections(log) if not passed]
    for name, output in failing[:TESTS_KEPT]:
        print(f"why {name} failed:")
        for line in digest(output):
            print(f"  {line}")
    if len(failing) > TESTS_KEPT:
        print(f"and {len(failing) - TESTS_KEPT} more failing tests")


if __name__ == "__main__":
    main()
