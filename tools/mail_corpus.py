#!/usr/bin/env python3
"""Reads the mail corpus (tests/mail-corpus/*/*.eml) and writes, one JSON object a line, each
message as the loopback fake Gmail holds it:
{"name": "real/newsletter", "headers": [[name, value], ...], "text": a snippet, "internalDate":
 milliseconds, "mime": the bytes in base64, "payload": Gmail's tree of the parts (as
 eml_to_gmail_payload.py writes it), "attachments": [{"id", "filename", "mimeType", "data"}]}.

Usage: mail_corpus.py CORPUS_FOLDER [--remote BASE] [--deep] [--big]

--remote BASE puts BASE (say "https://127.0.0.1:4431") in place of "https://remote.test", so
that every remote address of the corpus reaches a server of the test's own.
--deep and --big add the large mails made here rather than kept in the tree: 10,000 unclosed
nested elements ("generated/deep-nesting") and a 5 MB newsletter ("generated/big-html").
"""
import base64
import email
import email.utils
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from eml_to_gmail_payload import kept  # noqa: E402

REMOTE = b"https://remote.test"


def record(name, data, index):
    message = email.message_from_bytes(data)
    date = email.utils.parsedate_to_datetime(message["Date"]) if message["Date"] else None
    millis = int(date.timestamp() * 1000) if date else 1_800_000_000_000 + index * 60_000
    # The text is the name, which the tests search by.
    return dict(kept(data), name=name, text=name, internalDate=millis, mime=base64.b64encode(data).decode("ascii"))


def generated_mail(subject, html):
    head = ("From: Generator <generator@example.org>\r\nTo: ann@example.com\r\nSubject: " + subject +
            "\r\nDate: Fri, 18 Dec 2026 08:00:00 +0000\r\nMessage-ID: <" + subject.replace(" ", "-") +
            "@example.org>\r\nList-Unsubscribe: <https://remote.test/unsubscribe>\r\nMIME-Version: 1.0\r\nContent-Type: text/html; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n")
    return head.encode("ascii") + html.encode("utf-8")


def big_html(size=5_000_000):
    row = ('<tr><td class="cell" style="color:#333333;padding:4px"><p>Item {0}: seasonal seeds, bulbs and tools '
           'at the winter price, while stocks last.</p><a href="https://shop.example.org/item/{0}?utm_source=mail">'
           'Buy</a></td></tr>\n')
    parts = ['<html><head><style>.cell{font-family:Arial}@media (max-width:600px){.cell{display:block}}</style>'
             '</head><body><table id="catalogue">']
    total = 0
    index = 0
    while total < size:
        piece = row.format(index)
        parts.append(piece)
        total += len(piece)
        index += 1
    parts.append('</table><p id="last">End of the catalogue.</p></body></html>')
    return "".join(parts)


def deep_nesting(depth=10_000):
    return '<html><body><p id="first">Deep.</p>' + '<div><span>' * (depth // 2) + '<p id="inner">Inside.</p>'


def main(arguments):
    if not arguments:
        sys.stderr.write(__doc__)
        return 2
    folder = arguments[0]
    remote = None
    if "--remote" in arguments:
        remote = arguments[arguments.index("--remote") + 1].encode("ascii")
    names = []
    for kind in sorted(os.listdir(folder)):
        path = os.path.join(folder, kind)
        if os.path.isdir(path):
            names += [os.path.join(kind, file) for file in sorted(os.listdir(path)) if file.endswith(".eml")]
    mails = []
    for name in names:
        with open(os.path.join(folder, name), "rb") as source:
            mails.append((name[:-len(".eml")], source.read()))
    if "--big" in arguments:
        mails.append(("generated/big-html", generated_mail("Big catalogue", big_html())))
    if "--deep" in arguments:
        mails.append(("generated/deep-nesting", generated_mail("Deep nesting", deep_nesting())))
    for index, (name, data) in enumerate(mails):
        if remote is not None:
            data = data.replace(REMOTE, remote)
        sys.stdout.write(json.dumps(record(name, data, index)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
