#!/usr/bin/env python3
"""Reads HTML fragments, one JSON string a line on standard input, with html5lib (the WHATWG
parsing algorithm) and prints for each, a JSON line: {"elements": [[tag, {attribute: value}], ...]
in document order, "text": the fragment's text content}. Tests read what we wrote back through a
parser we did not write."""
import json
import sys

import html5lib


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        fragment = json.loads(line)
        root = html5lib.parseFragment(fragment, treebuilder="etree", namespaceHTMLElements=False)
        elements = []
        for element in root.iter():
            if element is root:
                continue
            elements.append([element.tag, dict(element.attrib)])
        text = "".join(root.itertext())
        print(json.dumps({"elements": elements, "text": text}))


if __name__ == "__main__":
    main()
