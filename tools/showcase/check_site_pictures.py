#!/usr/bin/env python3
"""Runs site_pictures into a fresh folder and reads every picture back with tools/png_read.py:
each part at scale 1 and 2, of the size the program printed, twice as large at scale 2, and
not blank (more than one colour).

    check_site_pictures.py path/to/site_pictures
"""
import json
import pathlib
import subprocess
import sys
import tempfile

PARTS = ("snooze-tray", "space-tray", "search-field", "filter-chips", "undo-pill", "rewrite-tray", "reply-card")
PNG_READ = pathlib.Path(__file__).resolve().parent.parent / "png_read.py"


def main():
    with tempfile.TemporaryDirectory() as folder:
        ran = subprocess.run([sys.argv[1], folder], capture_output=True, text=True, timeout=180)
        if ran.returncode != 0:
            print(ran.stdout + ran.stderr)
            return 1
        printed = {}
        for line in ran.stdout.splitlines():
            name, width, height = line.split()
            printed[name] = (int(width), int(height))
        problems = []
        for part in PARTS:
            sizes = {}
            for scale in (1, 2):
                name = f"{part}@{scale}x.png"
                path = pathlib.Path(folder) / name
                if not path.exists() or name not in printed:
                    problems.append(f"{name}: not written")
                    continue
                read = subprocess.run([sys.executable, str(PNG_READ)], input=path.read_bytes(), capture_output=True)
                if read.returncode != 0:
                    problems.append(f"{name}: {read.stderr.decode().strip()}")
                    continue
                image = json.loads(read.stdout)
                sizes[scale] = (image["width"], image["height"])
                if sizes[scale] != printed[name]:
                    problems.append(f"{name}: {sizes[scale]}, printed {printed[name]}")
                if image["distinctColours"] < 2:
                    problems.append(f"{name}: blank")
            if len(sizes) == 2 and sizes[2] != (2 * sizes[1][0], 2 * sizes[1][1]):
                problems.append(f"{part}: {sizes[2]} at scale 2 is not twice {sizes[1]}")
        for problem in problems:
            print(problem)
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
