#!/usr/bin/env python3
"""A second reading of HTML for the tokenizer's tests, by html5lib and Python's own tables.

    html_tokens.py tokens        stdin: a JSON list of documents; stdout: a JSON list of their
                                 token lists, read by html5lib's tokenizer
    html_tokens.py references    stdin: reference names, one a line; stdout: a JSON object of
                                 each name's character in html.entities.html5 (the HTML standard's)

A token is ["text", s], ["start", name, [[name, value], ...], self_closing], ["end", name] or
["raw", s]. The tokenizer alone knows no elements, so this driver switches it into the raw-text
states after the start tags that a tree builder would, and gathers their characters as one "raw"
token. Comments, doctypes and parse errors give no token; a comment or doctype ends a text run.
"""
import html.entities
import json
import sys

from html5lib._tokenizer import HTMLTokenizer
from html5lib.constants import tokenTypes

RAW_STATES = {
    "script": "scriptDataState",
    "style": "rawtextState", "xmp": "rawtextState", "iframe": "rawtextState",
    "noembed": "rawtextState", "noframes": "rawtextState",
    "title": "rcdataState", "textarea": "rcdataState",
    "plaintext": "plaintextState",
}
CHARACTERS = (tokenTypes["Characters"], tokenTypes["SpaceCharacters"])


def tokens(document):
    out = []
    text = []
    raw = None  # the characters of an open raw-text element

    def flush():
        if text:
            out.append(["text", "".join(text)])
            text.clear()

    tokenizer = HTMLTokenizer(document)
    for token in tokenizer:
        kind = token["type"]
        if kind in CHARACTERS:
            (raw if raw is not None else text).append(token["data"])
        elif kind == tokenTypes["ParseError"]:
            continue
        elif kind in (tokenTypes["StartTag"], tokenTypes["EmptyTag"]):
            flush()
            attributes = [[name, value] for name, value in token["data"].items()]
            out.append(["start", token["name"], attributes, bool(token.get("selfClosing"))])
            state = RAW_STATES.get(token["name"])
            if state:
                tokenizer.state = getattr(tokenizer, state)
                raw = []
        elif kind == tokenTypes["EndTag"]:
            if raw is not None:
                out.append(["raw", "".join(raw)])
                raw = None
            flush()
            out.append(["end", token["name"]])
        else:
            flush()
    if raw is not None:
        out.append(["raw", "".join(raw)])
    flush()
    return out


def main():
    mode = sys.argv[1]
    if mode == "tokens":
        documents = json.load(sys.stdin)
        json.dump([tokens(document) for document in documents], sys.stdout)
    elif mode == "references":
        names = sys.stdin.read().split()
        json.dump({name: html.entities.html5.get(name + ";") for name in names}, sys.stdout)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
