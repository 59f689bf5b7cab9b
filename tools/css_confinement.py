#!/usr/bin/env python3
"""Checks with tinycss2, an independent CSS reader, that sanitised mail style sheets stay inside
the scope rule the page places them in. Reads a JSON list of {"css": text, "remote": bool} from
standard input; each sheet is wrapped as a message's scope rule followed by one rule of the page,
which must still stand on its own after it. Prints a JSON list of {"index", "problem"}, empty when
every sheet keeps to these rules:
- the two rules parse with no error: the scope rule, then the page's rule, nothing else;
- inside the scope there are only style rules and @media, @supports and @container blocks, and
  every style rule's declarations parse with no error;
- every url token and url() argument is "about:invalid", an inline image of message m0, a base64
  data image of the allowed types or, when "remote" is true, an https URL under the remote-image
  scheme ("velmo-remote:https://...");
- so is every string an image function reads, also through var(), env() and attr() and plain
  brackets, and every string a custom property holds there that could name a URL (it has a
  scheme or starts with a slash or backslash), since var() may put that value in an image function;
- no "<" anywhere.
"""
import json
import re
import sys

import tinycss2

SCOPE = '@scope ([data-velmo-message="m0"]){'
PAGE_RULE = "\nvelmo-page{color:red}"
NESTED_AT_RULES = {"media", "supports", "container"}
DATA_IMAGE = re.compile(r"data:image/(png|jpeg|jpg|gif|webp|bmp);base64,[A-Za-z0-9+/=]+\Z")
HTTPS = re.compile(r"velmo-remote:(?i:https)://[^\s\"'\\<>]+\Z")
IMAGE_FUNCTIONS = {"image-set", "-webkit-image-set", "image", "cross-fade", "-webkit-cross-fade", "src"}
# Their arguments stand where the function does, as a plain bracket's content does.
SUBSTITUTION_FUNCTIONS = {"var", "env", "attr"}
SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:")
# What a string is where it stands: an image's source, a custom property's value, or text.
SOURCE, CUSTOM, TEXT = "source", "custom", "text"


def allowed_url(url, remote):
    return (url == "about:invalid" or url.startswith("velmo-cid://m0/") or DATA_IMAGE.match(url) is not None
            or (remote and HTTPS.match(url) is not None))


def may_name_url(text):
    # As URL parsers read it: tabs and line breaks go, then controls and spaces at either end.
    cleaned = re.sub(r"[\t\n\r]", "", text).strip("".join(map(chr, range(0x21))))
    return SCHEME.match(cleaned) is not None or cleaned.startswith(("/", "\\"))


def check_tokens(tokens, remote, problems, role=TEXT):
    for token in tokens:
        kind = token.type
        if kind == "error":
            problems.append("parse error: " + token.message)
        elif kind == "url":
            if not allowed_url(token.value, remote):
                problems.append("url token " + repr(token.value))
        elif kind == "string":
            if (role == SOURCE or (role == CUSTOM and may_name_url(token.value))) and not allowed_url(token.value, remote):
                problems.append(role + " string " + repr(token.value))
        elif kind == "function":
            arguments = [t for t in token.arguments if t.type not in ("whitespace", "comment")]
            if token.lower_name == "url":
                if len(arguments) != 1 or arguments[0].type != "string" or not allowed_url(arguments[0].value, remote):
                    problems.append("url() " + tinycss2.serialize(token.arguments))
            inner = (SOURCE if token.lower_name in IMAGE_FUNCTIONS
                     else role if token.lower_name in SUBSTITUTION_FUNCTIONS else TEXT)
            check_tokens(token.arguments, remote, problems, inner)
        elif kind in ("() block", "[] block", "{} block"):
            check_tokens(token.content, remote, problems, role)


def check_rule_list(rules, remote, problems):
    for rule in rules:
        if rule.type == "error":
            problems.append("parse error: " + rule.message)
        elif rule.type == "at-rule":
            if rule.lower_at_keyword not in NESTED_AT_RULES or rule.content is None:
                problems.append("at-rule @" + rule.at_keyword)
                continue
            check_tokens(rule.prelude, remote, problems)
            check_rule_list(tinycss2.parse_rule_list(rule.content, skip_comments=True, skip_whitespace=True),
                            remote, problems)
        elif rule.type == "qualified-rule":
            check_tokens(rule.prelude, remote, problems)
            for declaration in tinycss2.parse_declaration_list(rule.content, skip_comments=True,
                                                               skip_whitespace=True):
                if declaration.type == "declaration":
                    role = CUSTOM if declaration.name.startswith("--") else TEXT
                    check_tokens(declaration.value, remote, problems, role)
                elif declaration.type == "error":
                    problems.append("parse error in declarations: " + declaration.message)
                else:
                    problems.append(declaration.type + " among declarations")
        else:
            problems.append(rule.type + " in the scope")


def check(css, remote):
    problems = []
    if "<" in css:
        problems.append("less-than sign")
    rules = tinycss2.parse_stylesheet(SCOPE + css + "}" + PAGE_RULE, skip_comments=True, skip_whitespace=True)
    shape = [(rule.type, getattr(rule, "lower_at_keyword", None)) for rule in rules]
    if shape != [("at-rule", "scope"), ("qualified-rule", None)] or rules[0].content is None:
        problems.append("not one scope rule and the page's rule: " + repr(shape))
    elif tinycss2.serialize(rules[1].prelude).strip() != "velmo-page":
        problems.append("the page's rule was swallowed")
    else:
        check_rule_list(tinycss2.parse_rule_list(rules[0].content, skip_comments=True, skip_whitespace=True),
                        remote, problems)
    return problems


def main():
    found = []
    for index, sheet in enumerate(json.load(sys.stdin)):
        for problem in check(sheet["css"], sheet.get("remote", False)):
            found.append({"index": index, "problem": problem})
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
