#!/usr/bin/env python3
"""Reads the test cases of a public link-detection corpus (the Rust `linkify` crate's tests, which
Debian ships as source in librust-linkify-dev) and prints them as JSON lines for our detector's
tests: {"group", "input", "expected", "kinds"}, where `expected` marks each link as |link| and
`kinds` is "url+email" or "email" (which addresses the case looks for). Cases of the crate's
scheme-less mode, which finds bare domain names, are printed with "kinds": "bare" for the test to
name and skip. Usage: linkify_corpus.py <tests folder>."""
import json
import re
import sys
from pathlib import Path

CALL = re.compile(r'\b(assert_linked|assert_not_linked|assert_urls_without_protocol|'
                  r'assert_not_linked_without_protocol|assert_linked_with)\s*\(')


def read_string(text, at):
    """A Rust string literal at text[at:] (plain or raw r#"…"#): its value and where it ends."""
    if text.startswith('r#"', at):
        end = text.index('"#', at + 3)
        return text[at + 3:end], end + 2
    assert text[at] == '"', text[at:at + 20]
    out = []
    i = at + 1
    while text[i] != '"':
        c = text[i]
        if c != '\\':
            out.append(c)
            i += 1
            continue
        e = text[i + 1]
        if e == 'u':
            close = text.index('}', i)
            out.append(chr(int(text[i + 3:close], 16)))
            i = close + 1
        elif e == '\n':
            # A line continuation drops the line break and the next line's indentation.
            i += 2
            while text[i] in ' \t\n':
                i += 1
        else:
            out.append({'n': '\n', 't': '\t', 'r': '\r', '0': '\0', '\\': '\\', '"': '"', "'": "'"}[e])
            i += 2
    return ''.join(out), i + 1


def cases(path, email_file):
    text = path.read_text(encoding='utf-8')
    # Functions are read one by one so each case carries its group's name.
    for function in re.finditer(r'fn (\w+)\(\) \{(.*?)\n\}', text, re.S):
        name, body = function.group(1), function.group(2)
        if name.startswith('assert_'):
            continue
        finder_bare = 'url_must_have_scheme(false)' in body
        finder_email_only = 'email_domain_must_have_dot(false)' in body
        for call in CALL.finditer(body):
            kind = call.group(1)
            at = call.end()
            if kind == 'assert_linked_with':
                at = body.index(',', at) + 1
            strings = []
            while True:
                while body[at] in ' \n\t,':
                    at += 1
                if body[at] == ')':
                    break
                value, at = read_string(body, at)
                strings.append(value)
            source, expected = strings[0], strings[-1]
            if kind.startswith('assert_not_linked'):
                expected = source
            if kind in ('assert_urls_without_protocol', 'assert_not_linked_without_protocol') or finder_bare:
                kinds = 'bare'
            elif finder_email_only:
                kinds = 'email-no-dot'
            else:
                kinds = 'email' if email_file else 'url+email'
            yield {'group': f'{path.stem}.{name}', 'input': source, 'expected': expected, 'kinds': kinds}


def main():
    folder = Path(sys.argv[1])
    for name in ('url.rs', 'email.rs'):
        for case in cases(folder / name, name == 'email.rs'):
            print(json.dumps(case, ensure_ascii=False))


if __name__ == '__main__':
    main()
