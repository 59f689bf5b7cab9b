#!/usr/bin/env python3
"""Reads one sent mail (a file) with Python's own email package under the default policy and
prints one field a line, for a window check to compare:
    to<TAB>NAME<TAB>ADDRESS        one line per To address, in order
    subject<TAB>SUBJECT
    in-reply-to<TAB>VALUE          empty when absent
    references-last<TAB>VALUE      the last id of References, empty when absent
    body<TAB>TEXT                  the text body with its line breaks written as \\n
    references<TAB>IDS             the whole References, its ids one space apart
    attachment<TAB>NAME<TAB>SHA256 one line per attached file, in order: its name as decoded and
                                   the SHA-256 of its bytes
"""
import email
import email.policy
import hashlib
import sys


def main():
    with open(sys.argv[1], "rb") as handle:
        message = email.message_from_binary_file(handle, policy=email.policy.default)
    for address in message["To"].addresses if message["To"] else ():
        print(f"to\t{address.display_name}\t{address.addr_spec}")
    print(f"subject\t{message['Subject'] or ''}")
    print(f"in-reply-to\t{(message['In-Reply-To'] or '').strip()}")
    references = (message["References"] or "").split()
    print(f"references-last\t{references[-1] if references else ''}")
    body = message.get_body(preferencelist=("plain",))
    text = body.get_content() if body is not None else ""
    print("body\t" + text.replace("\r\n", "\n").replace("\n", "\\n"))
    print("references\t" + " ".join(references))
    for part in message.iter_attachments():
        data = part.get_payload(decode=True) or b""
        print(f"attachment\t{part.get_filename() or ''}\t{hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    main()
