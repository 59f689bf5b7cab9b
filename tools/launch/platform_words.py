#!/usr/bin/env python3
"""Finds another desktop platform's words in what Velmo shows or carries, for check_platform_words.sh.

    platform_words.py binary PATH
        every string of the program that holds such a word, one hit a line with the string around
        it, leaving out the allowed hits below. A string is a run of printable bytes that ends at a
        NUL, a line break or the file's end, as C strings and the lines of embedded files do; the
        same bytes amid numbers (a table of offsets held the three bytes of "⌘" once) are none.
    platform_words.py texts FILE...
        every node of the readings (files of `accessible_reader texts` lines: role, name,
        description, text) whose texts hold such a word, one a line: the file's name, the role and
        the text.

The words are "Mac", "macOS", "Finder", "iCloud", "Dock", "System Settings", "Quick Look", "⌘" and
"⌥", each a word of its own ("Machine", "macro" and "Docker" are no hits). The two product names
are matched in any letter case, the ordinary words as they are capitalised in a name. Prints
nothing when nothing is found; exits 1 on a hit, 2 on a file that cannot be read.
"""
import re
import sys
from pathlib import Path

WORDS = re.compile(
    rb"(?<![A-Za-z0-9_])(?:Mac|Finder|Dock|System Settings|Quick Look|(?i:macos|icloud))(?![A-Za-z0-9_])"
    rb"|\xe2\x8c\x98|\xe2\x8c\xa5"
)

# Hits in the program that no user reads, each with why: a pattern over the string around the
# hit, which must cover the hit.
ALLOWED = [
    (rb"icloud\.com",
     "a domain in the list of personal mail providers, matched against senders' addresses"),
]

# The bytes a string of the program may hold: printable ASCII, tabs and UTF-8's high bytes.
PRINTABLE = re.compile(rb"[\t\x20-\x7e\x80-\xff]")


# What a string of the program ends at.
STRING_ENDS = (b"\0", b"\n", b"\r")


def printable_run(data, start, end):
    """The whole run of printable bytes around data[start:end]."""
    low = start
    while low > 0 and PRINTABLE.fullmatch(data[low - 1:low]):
        low -= 1
    high = end
    while high < len(data) and PRINTABLE.fullmatch(data[high:high + 1]):
        high += 1
    return low, high


def is_string(data, high):
    """Whether the run that ends before data[high] ends as a string does."""
    return high == len(data) or data[high:high + 1] in STRING_ENDS


def is_allowed(string, hit_start, hit_end):
    for pattern, _reason in ALLOWED:
        for found in re.finditer(pattern, string):
            if found.start() <= hit_start and hit_end <= found.end():
                return True
    return False


def scan_binary(path):
    data = Path(path).read_bytes()
    hits = []
    for found in WORDS.finditer(data):
        low, high = printable_run(data, found.start(), found.end())
        if not is_string(data, high):
            continue
        # At most 120 bytes either side are shown, and the allowed patterns read.
        shown_low, shown_high = max(low, found.start() - 120), min(high, found.end() + 120)
        string = data[shown_low:shown_high]
        if not is_allowed(string, found.start() - shown_low, found.end() - shown_low):
            hits.append(f"{found.group().decode('utf-8', 'replace')}\t{string.decode('utf-8', 'replace')}")
    return hits


def scan_texts(paths):
    hits = []
    for path in paths:
        for line in Path(path).read_bytes().splitlines():
            fields = line.split(b"\t")
            if len(fields) < 2 or not WORDS.search(b"\t".join(fields[1:])):
                continue
            texts = " | ".join(field.decode("utf-8", "replace") for field in fields[1:] if field)
            hits.append(f"{Path(path).name}\t{fields[0].decode('utf-8', 'replace')}\t{texts}")
    return hits


def main(argv):
    if len(argv) < 3 or argv[1] not in ("binary", "texts"):
        print("usage: platform_words.py binary PATH | texts FILE...", file=sys.stderr)
        return 2
    try:
        hits = scan_binary(argv[2]) if argv[1] == "binary" else scan_texts(argv[2:])
    except OSError as error:
        print(f"platform_words.py: {error}", file=sys.stderr)
        return 2
    for hit in hits:
        print(hit)
    return 1 if hits else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
