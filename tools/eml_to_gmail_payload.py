#!/usr/bin/env python3
"""Convert an .eml message into the "payload" of a Gmail message in the "full" format.

Usage: eml_to_gmail_payload.py MESSAGE.eml [OUTPUT.json]
       eml_to_gmail_payload.py --serve

Gmail hands out received mail as a tree of parts rather than raw text; this writes that tree
for a message on disk, so test fixtures can start from real MIME bytes. Like Gmail it:
- numbers parts "" (the root), "0", "1", then "0.0", "0.1" below them;
- gives media types in lower case, without parameters;
- takes the file name from Content-Disposition "filename" or else Content-Type "name",
  RFC 2231 forms decoded and RFC 2047 words left as they are;
- lists every header in order, unfolded, values otherwise unchanged;
- undoes the transfer encoding and sends body bytes as base64url with "=" filling;
- sends a part that has a file name as an attachment id and a size, without its bytes;
- treats message/rfc822 as one leaf holding the enclosed message.
Gmail's attachment ids are opaque; the ones written here are made from the part id.

With "--serve" it reads many messages, each framed as "<length>\n<bytes>", and answers each as
"ok <length>\n<json>" (platform/process/tool_session.hpp) with what Gmail keeps of a mail it is
sent: {"headers": [[name, value], ...], "text": the text part, "payload": the tree,
"attachments": [{"id", "filename", "mimeType", "data" in base64}]}. The loopback fake Gmail reads
the mail the application sends through it.
"""

import base64
import email
import email.message
import json
import re
import sys

from served_tool import serve

FOLDING = re.compile(r"\r?\n(?=[ \t])")


def child_id(parent_id, index):
    return str(index) if parent_id == "" else f"{parent_id}.{index}"


def leaf_bytes(part):
    if part.get_content_type() == "message/rfc822":
        enclosed = part.get_payload()
        if isinstance(enclosed, list):
            return b"".join(message.as_bytes() for message in enclosed)
        return str(enclosed).encode("utf-8", "surrogateescape")
    data = part.get_payload(decode=True)
    return data if data is not None else b""


def convert(part, part_id):
    filename = part.get_filename() or ""
    payload = {
        "partId": part_id,
        "mimeType": part.get_content_type(),
        "filename": filename,
        "headers": [{"name": name, "value": FOLDING.sub("", str(value))} for name, value in part.items()],
    }
    if part.get_content_maintype() == "multipart":
        payload["body"] = {"size": 0}
        payload["parts"] = [convert(child, child_id(part_id, index))
                            for index, child in enumerate(part.get_payload())]
        return payload
    data = leaf_bytes(part)
    if filename:
        payload["body"] = {"attachmentId": "attachment-" + (part_id or "root"), "size": len(data)}
    else:
        payload["body"] = {"size": len(data), "data": base64.urlsafe_b64encode(data).decode("ascii")}
    return payload


def attachments(part, part_id, into):
    """The parts that have a file name, by the attachment ids convert gives them."""
    if part.get_content_maintype() == "multipart":
        for index, child in enumerate(part.get_payload()):
            attachments(child, child_id(part_id, index), into)
        return
    filename = part.get_filename() or ""
    if filename:
        into.append({"id": "attachment-" + (part_id or "root"), "filename": filename,
                     "mimeType": part.get_content_type(),
                     "data": base64.b64encode(leaf_bytes(part)).decode("ascii")})


def body_text(message):
    """The first text/plain part that is no attachment, decoded; empty when there is none."""
    for part in message.walk():
        if part.get_content_type() == "text/plain" and not part.get_filename():
            return leaf_bytes(part).decode(part.get_content_charset() or "us-ascii", "replace")
    return ""


def kept(data):
    message = email.message_from_bytes(data)
    found = []
    attachments(message, "", found)
    return {
        "headers": [[key, FOLDING.sub("", str(value))] for key, value in message.items()],
        "text": body_text(message),
        "payload": convert(message, ""),
        "attachments": found,
    }


def kept_json(data):
    # A header of raw 8-bit bytes reads as lone surrogates, which no JSON reader takes.
    return json.dumps(kept(data)).encode("utf-8", "replace")


def main(arguments):
    if arguments == ["--serve"]:
        serve(kept_json)
        return 0
    if len(arguments) not in (1, 2):
        sys.stderr.write(__doc__)
        return 2
    with open(arguments[0], "rb") as source:
        message = email.message_from_binary_file(source)
    text = json.dumps(convert(message, ""), indent=2, ensure_ascii=False) + "\n"
    if len(arguments) == 2:
        with open(arguments[1], "w", encoding="utf-8") as target:
            target.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
