#!/usr/bin/env python3
"""Reads one Internet message on stdin with Python's own email package and prints what a
receiver would see as JSON, so tests can check built mail against a parser that is not ours:
addresses, subject, ids, the text (format=flowed undone), attachments with their bytes, the
fields of a read-receipt report, and every defect the parser noticed.

With "--serve" it reads many messages, one after the other, each framed as "<length>\n<bytes>",
and answers each as "ok <length>\n<json>" or "failed <length>\n<traceback>" (platform/process/
tool_session.hpp), so tests pay for starting the interpreter once.

With the argument "compat32" it reads as programs written against the package's legacy API do:
the compat32 policy, encoded words decoded with decode_header, RFC 2231 parameters through
get_param. Otherwise it uses the default policy, whose header objects report defects too."""

import email
import email.header
import email.headerregistry
import email.policy
import email.utils
import json
import re
import sys

from served_tool import serve


def unflowed(text, delsp):
    """RFC 3676 section 4: join soft-broken lines, undo space-stuffing, keep quote depth."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = []
    open_depth = None
    for line in lines:
        depth = len(line) - len(line.lstrip(">"))
        content = line[depth:]
        if content.startswith(" "):
            content = content[1:]
        flowed = content.endswith(" ") and content != "-- "
        if flowed and delsp:
            content = content[:-1]
        if open_depth is not None and open_depth == depth:
            out[-1] += content
        else:
            out.append((">" * depth + " " if depth else "") + content)
        open_depth = depth if flowed else None
    return "\n".join(out)


def flowed_text(part, text):
    text = text.replace("\r\n", "\n")
    if (part.get_param("format") or "").lower() == "flowed":
        text = unflowed(text, (part.get_param("delsp") or "").lower() == "yes")
    return text.rstrip("\n")


class DefaultReader:
    """The default policy, taught that a read-receipt request holds addresses (RFC 8098 section 2.1)."""

    def __init__(self):
        registry = email.headerregistry.HeaderRegistry()
        registry.map_to_type("disposition-notification-to", email.headerregistry.AddressHeader)
        self.policy = email.policy.default.clone(header_factory=registry)

    def addresses(self, message, name):
        header = message[name]
        if header is None:
            return None
        return [{"name": a.display_name, "email": a.addr_spec} for a in header.addresses]

    def value(self, message, name):
        header = message[name]
        return None if header is None else str(header)

    def date(self, message):
        return None if message["Date"] is None else message["Date"].datetime.isoformat()

    def defects(self, part):
        found = [type(defect).__name__ for defect in part.defects]
        for name, value in part.items():
            found += [name + ": " + type(defect).__name__ for defect in getattr(value, "defects", ())]
        return found

    def is_attachment(self, part):
        return part.is_attachment()

    def filename(self, part):
        return part.get_filename()

    def text(self, part):
        return flowed_text(part, part.get_content())


class Compat32Reader:
    policy = email.policy.compat32

    @staticmethod
    def unfolded(value):
        return re.sub(r"\r?\n(?=[ \t])", "", value)

    def decoded(self, value):
        return str(email.header.make_header(email.header.decode_header(self.unfolded(value))))

    def addresses(self, message, name):
        values = message.get_all(name)
        if values is None:
            return None
        pairs = email.utils.getaddresses([self.unfolded(v) for v in values])
        return [{"name": self.decoded(n), "email": a} for n, a in pairs]

    def value(self, message, name):
        value = message[name]
        if value is None:
            return None
        return self.decoded(value) if name == "Subject" else self.unfolded(value)

    def date(self, message):
        return None if message["Date"] is None else email.utils.parsedate_to_datetime(message["Date"]).isoformat()

    def defects(self, part):
        return [type(defect).__name__ for defect in part.defects]

    def is_attachment(self, part):
        return part.get_content_disposition() == "attachment"

    def filename(self, part):
        raw = part.get_param("filename", None, "content-disposition")
        if raw is None:
            raw = part.get_param("name")
        if raw is None:
            return None
        if isinstance(raw, tuple):  # an RFC 2231 value: charset, language, text
            return email.utils.collapse_rfc2231_value(raw)
        return self.decoded(raw)

    def text(self, part):
        payload = part.get_payload(decode=True)
        return flowed_text(part, payload.decode(part.get_content_charset() or "us-ascii", "replace"))


def parsed(raw, policy):
    """Header fields may carry UTF-8 (RFC 6532), which the bytes parser keeps as undecodable
    bytes. Such a message is read as text, as a receiver that knows it is UTF-8 would; but only
    when its body is ASCII, since 8-bit body bytes read as text would not come back as they were."""
    body = raw.partition(b"\r\n\r\n")[2] or raw.partition(b"\n\n")[2]
    if not raw.isascii() and body.isascii():
        try:
            return email.message_from_string(raw.decode("utf-8"), policy=policy)
        except UnicodeDecodeError:
            pass
    return email.message_from_bytes(raw, policy=policy)


def read(reader, data):
    message = parsed(data, reader.policy)
    result = {
        "content_type": message.get_content_type(),
        "from": reader.addresses(message, "From"),
        "reply_to": reader.addresses(message, "Reply-To"),
        "to": reader.addresses(message, "To"),
        "cc": reader.addresses(message, "Cc"),
        "bcc": reader.addresses(message, "Bcc"),
        "disposition_notification_to": reader.addresses(message, "Disposition-Notification-To"),
        "subject": reader.value(message, "Subject"),
        "date": reader.date(message),
        "message_id": reader.value(message, "Message-ID"),
        "in_reply_to": reader.value(message, "In-Reply-To"),
        "references": reader.value(message, "References"),
        "report_type": message.get_param("report-type"),
        "text": None,
        "attachments": [],
        "report_fields": None,
        "defects": [],
    }
    report_fields = None
    for part in message.walk():
        result["defects"] += reader.defects(part)
        if part is report_fields:
            continue  # the report's fields, parsed as a headers-only message
        if part.get_content_type() == "message/disposition-notification":
            report_fields = part.get_payload(0)
            result["report_fields"] = [[name, str(value)] for name, value in report_fields.items()]
        elif reader.is_attachment(part):
            result["attachments"].append({
                "filename": reader.filename(part),
                "content_type": part.get_content_type(),
                "data_hex": part.get_payload(decode=True).hex(),
            })
        elif part.get_content_type() == "text/plain" and result["text"] is None:
            result["text"] = reader.text(part)
    return json.dumps(result, ensure_ascii=False, sort_keys=True)


def main():
    arguments = sys.argv[1:]
    reader = Compat32Reader() if "compat32" in arguments else DefaultReader()
    if "--serve" in arguments:
        serve(lambda data: read(reader, data).encode("utf-8"))
    else:
        sys.stdout.write(read(reader, sys.stdin.buffer.read()))


if __name__ == "__main__":
    main()
