#!/usr/bin/env python3
"""Reads a style sheet from standard input with tinycss2, an independent CSS parser, and prints what
tests check as JSON: "errors" (parse errors anywhere), "layers" (each @layer rule's prelude and
whether it has a block) and "strings" (the string values of every "content" declaration, in order,
unescaped)."""
import json
import sys

import tinycss2


def walk(rules, found):
    for rule in rules:
        if rule.type == "error":
            found["errors"] += 1
        elif rule.type == "at-rule":
            if rule.lower_at_keyword == "layer":
                found["layers"].append({"prelude": tinycss2.serialize(rule.prelude).strip(),
                                        "block": rule.content is not None})
            if rule.content is not None:
                walk(tinycss2.parse_rule_list(rule.content, skip_comments=True, skip_whitespace=True), found)
        elif rule.type == "qualified-rule":
            for declaration in tinycss2.parse_declaration_list(rule.content, skip_comments=True,
                                                               skip_whitespace=True):
                if declaration.type == "error":
                    found["errors"] += 1
                elif declaration.lower_name == "content":
                    for token in declaration.value:
                        if token.type == "string":
                            found["strings"].append(token.value)


def main():
    found = {"errors": 0, "layers": [], "strings": []}
    walk(tinycss2.parse_stylesheet(sys.stdin.read(), skip_comments=True, skip_whitespace=True), found)
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
