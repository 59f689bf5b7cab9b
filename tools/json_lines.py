#!/usr/bin/env python3
"""Reads an event stream or a JSON body on standard input with Python's json module.

An input that begins with "event:" has every "data: " line decoded; any other input is decoded
whole. Prints each decoded value as one compact JSON line; exits 1 when one does not decode.
"""
import json
import sys


def main() -> int:
    text = sys.stdin.buffer.read().decode("utf-8")
    values = []
    try:
        if text.startswith("event:"):
            for line in text.split("\n"):
                if line.startswith("data: "):
                    values.append(json.loads(line[len("data: "):]))
        else:
            values.append(json.loads(text))
    except json.JSONDecodeError as error:
        print(error, file=sys.stderr)
        return 1
    for value in values:
        print(json.dumps(value, separators=(",", ":"), ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
