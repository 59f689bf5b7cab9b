#!/usr/bin/env python3
"""Reads sanitised mail bodies, one JSON string a line on standard input, with html5lib as a body
fragment (as the web view will) and prints for each a JSON line:
{"roots": [tag of each top-level element], "rootText": text outside every element,
 "elements": [[tag, {attribute: value}, fostered, parent], ...] in document order (the wrapper
 first; parent is the index of the parent element, -1 for a top-level one),
 "foreign": whether any element is in the SVG or MathML namespace, "textFostered": whether text
 was moved out of a table}. "fostered" marks an element the parser moved out of a table. Tests compare this with what the
sanitiser wrote."""
import json
import sys

import html5lib
from html5lib.treebuilders import base

FOSTERED = set()
_insert_element_table = base.TreeBuilder.insertElementTable


def _marking_insert_element_table(self, token):
    moved = self.openElements[-1].name in base.tableInsertModeElements
    element = _insert_element_table(self, token)
    if moved:
        FOSTERED.add(id(element._element))
    return element


_insert_text = base.TreeBuilder.insertText
TEXT_FOSTERED = []


def _marking_insert_text(self, data, parent=None):
    if parent is None and self.insertFromTable and self.openElements[-1].name in base.tableInsertModeElements:
        TEXT_FOSTERED.append(True)
    return _insert_text(self, data, parent)


base.TreeBuilder.insertElementTable = _marking_insert_element_table
base.TreeBuilder.insertText = _marking_insert_text


def local_name(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def main():
    for line in sys.stdin:
        if not line.strip():
            continue
        fragment = json.loads(line)
        FOSTERED.clear()
        TEXT_FOSTERED.clear()
        root = html5lib.parseFragment(fragment, container="body", treebuilder="etree")
        elements = []
        foreign = False
        parents = {child: parent for parent in root.iter() for child in parent}
        indexes = {}
        for element in root.iter():
            if element is root or not isinstance(element.tag, str):
                continue
            if not element.tag.startswith("{http://www.w3.org/1999/xhtml}"):
                foreign = True
            attributes = {local_name(name): value for name, value in element.attrib.items()}
            indexes[element] = len(elements)
            parent = indexes.get(parents[element], -1)
            elements.append([local_name(element.tag), attributes, id(element) in FOSTERED, parent])
        root_text = (root.text or "") + "".join(child.tail or "" for child in root)
        roots = [local_name(child.tag) for child in root if isinstance(child.tag, str)]
        print(json.dumps({"roots": roots, "rootText": root_text, "elements": elements, "foreign": foreign,
                          "textFostered": bool(TEXT_FOSTERED)}))


if __name__ == "__main__":
    main()
