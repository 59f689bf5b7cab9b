#!/usr/bin/env python3
"""Reads whole thread pages, one JSON string a line on standard input, with html5lib as a
document (as the web view will) and prints for each a JSON line of what must never be there:
{"scripts": number of script elements, "handlers": ["tag@attribute", ...] for every on*
attribute, "scriptUrls": ["tag@attribute=value", ...] for every javascript:, vbscript: or
non-image data: address, "outside": [tag, ...] for every element outside the allow-list (any
SVG or MathML element included), "elements": number of elements}.

The allow-list is this tool's own: the elements a sanitised mail body may hold, and the few the
page itself is built of (html, head, meta, style, body, article, details, summary)."""
import json
import re
import sys

import html5lib

BODY_ELEMENTS = {
    "a", "abbr", "acronym", "b", "bdi", "bdo", "big", "blockquote", "br", "caption", "center", "cite", "code",
    "col", "colgroup", "dd", "del", "dfn", "div", "dl", "dt", "em", "font", "h1", "h2", "h3", "h4", "h5", "h6",
    "hr", "i", "img", "ins", "kbd", "li", "mark", "nobr", "ol", "p", "pre", "q", "rp", "rt", "ruby", "s", "samp",
    "small", "span", "strike", "strong", "sub", "sup", "table", "tbody", "td", "tfoot", "th", "thead", "time",
    "tr", "tt", "u", "ul", "var", "wbr",
}
PAGE_ELEMENTS = {"html", "head", "meta", "style", "body", "article", "details", "summary"}
HTML = "{http://www.w3.org/1999/xhtml}"
# Browsers drop these characters from an address before reading its scheme.
IGNORED = re.compile(r"[\x00-\x20]")


def local_name(tag):
    return tag.split("}", 1)[1] if tag.startswith("{") else tag


def script_url(value):
    bare = IGNORED.sub("", value).lower()
    if bare.startswith("javascript:") or bare.startswith("vbscript:"):
        return True
    return bare.startswith("data:") and not bare.startswith("data:image/") or bare.startswith("data:image/svg")


def check(page):
    root = html5lib.parse(page, treebuilder="etree")
    found = {"scripts": 0, "handlers": [], "scriptUrls": [], "outside": [], "elements": 0}
    for element in root.iter():
        if not isinstance(element.tag, str):
            continue
        found["elements"] += 1
        name = local_name(element.tag)
        if name == "script":
            found["scripts"] += 1
        if not element.tag.startswith(HTML) or name not in BODY_ELEMENTS | PAGE_ELEMENTS:
            found["outside"].append(element.tag if not element.tag.startswith(HTML) else name)
        for attribute, value in element.attrib.items():
            attribute = local_name(attribute).lower()
            if attribute.startswith("on"):
                found["handlers"].append(name + "@" + attribute)
            if script_url(value):
                found["scriptUrls"].append(name + "@" + attribute + "=" + value[:60])
    return found


def main():
    for line in sys.stdin:
        if line.strip():
            print(json.dumps(check(json.loads(line))))


if __name__ == "__main__":
    main()
