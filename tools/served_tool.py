"""The loop of a tool that platform/process/tool_session.hpp keeps running: each input comes as
"<length>\\n<bytes>" on standard input, each answer goes back on standard output as
"ok <length>\\n<bytes>", or as "failed <length>\\n<traceback>" when reading the input raised."""

import sys
import traceback


def serve(answer):
    """Answers each input with answer(bytes), which gives bytes, until the input ends."""
    requests, answers = sys.stdin.buffer, sys.stdout.buffer
    while True:
        head = requests.readline()
        if not head:
            return
        data = requests.read(int(head))
        try:
            verdict, reply = b"ok", answer(data)
        except Exception:  # the caller shows the traceback as its failure
            verdict, reply = b"failed", traceback.format_exc().encode("utf-8")
        answers.write(verdict + b" " + str(len(reply)).encode() + b"\n" + reply)
        answers.flush()
