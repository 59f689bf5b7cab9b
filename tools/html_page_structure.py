#!/usr/bin/env python3
"""Reads rendered thread pages with html5lib and their style elements with tinycss2, as the web view
would, and checks the page's shape. Reads a JSON list of {"html": page, "policy": the expected
content security policy, "styled": [keys of the messages with CSS], "articles": [every key]} from
standard input and prints a JSON list of {"index", "problem"}, empty when every page keeps these rules:
- the html element holds the head and the body only;
- the head holds, in order, exactly the meta elements charset, the policy, the viewport and the
  colour scheme, the theme's style element and one style element per styled message;
- each message's style element is one @scope rule rooted at that message's article, with nothing
  before or after it and no parse error inside it;
- the body holds the articles only, one per key in order, and no text beside them.
"""
import json
import sys

import html5lib
import tinycss2

EXPECTED_METAS = [
    {"charset": "utf-8"},
    {"http-equiv": "Content-Security-Policy", "content": None},
    {"name": "viewport", "content": "width=device-width, initial-scale=1"},
    {"name": "color-scheme", "content": "light dark"},
]


def has_text(text):
    return text is not None and text != ""


def css_errors(rules):
    errors = []
    for rule in rules:
        if rule.type == "error":
            errors.append(rule.message)
        elif rule.type == "at-rule" and rule.content is not None:
            errors += css_errors(tinycss2.parse_rule_list(rule.content, skip_comments=True, skip_whitespace=True))
        elif rule.type == "qualified-rule":
            for declaration in tinycss2.parse_declaration_list(rule.content, skip_comments=True,
                                                               skip_whitespace=True):
                if declaration.type == "error":
                    errors.append(declaration.message)
    return errors


def check_scope(css, key):
    rules = tinycss2.parse_stylesheet(css, skip_comments=True, skip_whitespace=True)
    shape = [(rule.type, getattr(rule, "lower_at_keyword", None)) for rule in rules]
    if shape != [("at-rule", "scope")] or rules[0].content is None:
        return ["style of " + key + " is not one scope rule: " + repr(shape)]
    prelude = tinycss2.serialize(rules[0].prelude).strip()
    if prelude != '([data-velmo-message="' + key + '"])':
        return ["style of " + key + " is scoped to " + prelude]
    inner = tinycss2.parse_rule_list(rules[0].content, skip_comments=True, skip_whitespace=True)
    return ["css parse error in " + key + ": " + error for error in css_errors(inner)]


def check(page):
    problems = []
    root = html5lib.parse(page["html"], treebuilder="etree", namespaceHTMLElements=False)
    if [child.tag for child in root] != ["head", "body"]:
        return ["html holds " + repr([child.tag for child in root])]
    head, body = root[0], root[1]
    if has_text(head.text) or any(has_text(child.tail) for child in head):
        problems.append("text in the head")
    children = list(head)
    expected_tags = ["meta"] * 4 + ["style"] * (1 + len(page["styled"]))
    if [child.tag for child in children] != expected_tags:
        return problems + ["head holds " + repr([child.tag for child in children])]
    for child, expected in zip(children, EXPECTED_METAS):
        wanted = dict(expected)
        if "http-equiv" in wanted:
            wanted["content"] = page["policy"]
        if dict(child.attrib) != wanted:
            problems.append("meta " + repr(dict(child.attrib)))
    theme = children[4].text or ""
    if theme.lstrip().startswith("@scope"):
        problems.append("the theme's style is a message's")
    for child, key in zip(children[5:], page["styled"]):
        if child.attrib:
            problems.append("style attributes " + repr(dict(child.attrib)))
        problems += check_scope(child.text or "", key)
    if has_text(body.text) or any(has_text(child.tail) for child in body):
        problems.append("text in the body outside the articles")
    articles = [(child.tag, child.get("data-velmo-message")) for child in body]
    if articles != [("article", key) for key in page["articles"]]:
        problems.append("body holds " + repr(articles))
    return problems


def main():
    found = []
    for index, page in enumerate(json.load(sys.stdin)):
        for problem in check(page):
            found.append({"index": index, "problem": problem})
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
