#!/usr/bin/env python3
"""Refuses a catch-all that loses its error without a word.

A `catch (...)` block must rethrow, keep the error (`std::current_exception`), log what it caught,
or say in a comment why nothing is lost: an error swallowed in silence is a fault nobody can find
afterwards.

    tools/check_catch_alls.py [root ...]
    tools/check_catch_alls.py --self-test  checks the checker against planted blocks
"""
import pathlib
import re
import sys

from check_coawait_temporaries import strip
from check_unity_names import matching

ROOTS = ("platform", "core", "ui", "app", "tools")
CATCH_ALL = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)\s*\{")
# What keeps the error or says it: a rethrow, the error itself kept, or a log line of any logger
# of the tree (os_log-style loggers, GLib's and the standard error stream).
KEEPS = re.compile(
    r"\bthrow\b|\bthrow_with_nested\b|\bcurrent_exception\b|\blog[A-Z]\w*\s*\(|\.(error|fault|warning|notice|info|debug|log)\s*\("
    r"|\bg_(warning|critical|message|info|debug|printerr)\s*\(|\bstd::cerr\b|\bstderr\b"
    r"|\bstd::terminate\b|\babort\s*\(|\bADD_FAILURE\b|\bFAIL\s*\(")


def has_comment(text: str, code: str) -> bool:
    """Whether a comment stands in the text: a comment opener the stripped code blanked, outside a
    string (an odd count of quotes before it on its line)."""
    for m in re.finditer(r"//|/\*", text):
        p = m.start()
        line_start = code.rfind("\n", 0, p) + 1
        if code[p] == " " and code.count('"', line_start, p) % 2 == 0:
            return True
    return False


def problems_in(name: str, text: str) -> list:
    code = strip(text)
    found = []
    for m in CATCH_ALL.finditer(code):
        open_at = m.end() - 1
        close = matching(code, open_at)
        body_code = code[open_at + 1:close]
        body_text = text[open_at + 1:close]
        if KEEPS.search(body_code) or has_comment(body_text, body_code):
            continue
        line = code.count("\n", 0, m.start()) + 1
        found.append(f"{name}:{line}: a catch-all that neither rethrows, keeps, logs nor says why nothing is lost")
    return found


def check(roots) -> int:
    found = []
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in (".cpp", ".hpp", ".h", ".cc") and path.is_file():
                found += problems_in(str(path), path.read_text(errors="replace"))
    for problem in found:
        print(problem)
    return 1 if found else 0


def self_test() -> int:
    cases = [
        ("try { f(); } catch (...) { return false; }", 1),
        ("try { f(); } catch (...) {\n  // The caller retries on the next pass.\n  return false; }", 0),
        ("try { f(); } catch (...) { cleanup(); throw; }", 0),
        ("try { f(); } catch (...) { failure = std::current_exception(); }", 0),
        ("try { f(); } catch (...) { log().error(\"it failed\"); }", 0),
        ("try { f(); } catch (...) { g_warning(\"it failed\"); }", 0),
        ("try { f(); } catch (...) { s = \"// not a comment\"; }", 1),
        ("try { f(); } catch ( ... ) { if (x) { y(); } }", 1),
        ("try { f(); } catch (const std::exception&) { }", 0),
    ]
    failures = 0
    for source, expected in cases:
        got = len(problems_in("case", source))
        if got != expected:
            print(f"check_catch_alls self-test: {source!r} gave {got} problems, not {expected}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    sys.exit(check(sys.argv[1:] or ROOTS))
