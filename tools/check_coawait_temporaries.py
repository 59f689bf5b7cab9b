#!/usr/bin/env python3
"""Refuses lambda temporaries that own captures inside a co_await expression, braced temporaries
passed to the awaited call, and a conditional expression that awaits in a branch.

g++ 12 destroys such a temporary twice when the awaited call suspends (a use-after-free
that only the sanitizers see). Name the lambda in its own statement first:
    auto work = [state](Connection& db) { ... };
    co_await store.write(std::move(work));
Lambdas that capture nothing, only by reference, or `this` have nothing to destroy and pass.
A braced temporary handed to the awaited call (`f(ThreadID{}, ...)`, `f({.data = d})`, `f({}, {})`)
was seen to corrupt the heap the same way under g++ 12: name the value in its own statement first.
A conditional with an await in a branch (`c ? co_await a() : co_await b()`) was miscompiled the
same way, its result destroyed twice: write an `if` with one await per statement.
A conditional inside the awaited call (`f(c ? std::optional<T>(x) : std::nullopt)`) destroys the
temporary its branch made twice (a double free under AddressSanitizer): name the value first.
"""
import pathlib
import re
import sys

ROOTS = ("platform", "core", "ui", "app", "tools")
INTRODUCER_BEFORE = set("(,={") | {""}


def strip(text: str) -> str:
    """Blanks comments, strings and character literals, keeping offsets and newlines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            j = n if end < 0 else end + len(m.group(1) if m else "") + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j])); i = j
        elif c == "'" and re.search(r"(?<![\w'])\d[\w']*$", text[max(0, i - 40):i]) and i + 1 < n and text[i + 1].isalnum():
            out.append(c); i += 1  # a digit separator, as in 86'400'000
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c if j < n else " " * (j - i)); i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)


def statement_end(text: str, start: int) -> int:
    depth = 0
    for j in range(start, len(text)):
        ch = text[j]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                return j
            depth -= 1
        elif ch == ";" and depth == 0:
            return j
    return len(text)


def owning_lambdas(span: str):
    for m in re.finditer(r"\[([^\[\]]*)\]\s*(\(|\{|mutable|->)", span):
        before = span[: m.start()].rstrip()
        prev = before[-1:] if before else ""
        if prev not in INTRODUCER_BEFORE and not before.endswith("return"):
            continue
        # Lambdas written inside another lambda's body run in another function.
        if before.count("{") != before.count("}"):
            continue
        captures = [c.strip() for c in m.group(1).split(",") if c.strip()]
        if all(c.startswith("&") or c == "this" for c in captures):
            continue
        yield m


def braced_arguments(span: str):
    """Braced temporaries written as arguments: `(` or `,`, an optional type name, then `{`."""
    for m in re.finditer(r"([(,]\s*)((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*(?:<[^;(){}]*>)?)?\s*\{", span):
        before = span[: m.start()]
        # Inside a lambda's body (its own function) or a braced list already counted.
        if before.count("{") != before.count("}"):
            continue
        yield m


def conditionals(span: str):
    """Conditional operators written inside a co_await expression, outside lambda bodies."""
    for m in re.finditer(r"\?", span):
        before = span[: m.start()]
        if before.count("{") != before.count("}"):
            continue
        yield m


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    problems = []
    for root in ROOTS:
        for path in sorted((top / root).rglob("*")):
            if path.suffix not in (".cpp", ".hpp") or not path.is_file():
                continue
            raw = path.read_text(encoding="utf-8", errors="replace")
            text = strip(raw)
            for m in re.finditer(r"\bco_await\b", text):
                end = statement_end(text, m.end())
                for lam in owning_lambdas(text[m.end():end]):
                    line = text.count("\n", 0, m.end() + lam.start()) + 1
                    problems.append(f"{path.relative_to(top)}:{line}: lambda with owning captures "
                                    f"[{lam.group(1).strip()}] inside a co_await expression; name it first")
                for arg in braced_arguments(text[m.end():end]):
                    line = text.count("\n", 0, m.end() + arg.start()) + 1
                    problems.append(f"{path.relative_to(top)}:{line}: braced temporary "
                                    f"{(arg.group(2) or '').strip()}{{...}} passed inside a co_await expression; "
                                    "name it first")
                for cond in conditionals(text[m.end():end]):
                    line = text.count("\n", 0, m.end() + cond.start()) + 1
                    problems.append(f"{path.relative_to(top)}:{line}: a conditional expression inside a co_await "
                                    "expression; name its value in its own statement first")
            for m in re.finditer(r"(?<![?:])[?:]\s*co_await\b", text):
                if text[max(0, m.start() - 1):m.start() + 1] == "::":
                    continue
                # A case label ends in ":" too; only a conditional's branches count.
                line_start = text.rfind("\n", 0, m.start()) + 1
                if re.match(r"\s*(case\b|default\s*:|public\s*:|private\s*:|protected\s*:)", text[line_start:m.start() + 1]):
                    continue
                if text[m.start()] == ":" and "?" not in text[line_start:m.start()] and \
                        "?" not in text[text.rfind("\n", 0, line_start - 1) + 1:line_start]:
                    continue
                line = text.count("\n", 0, m.start()) + 1
                problems.append(f"{path.relative_to(top)}:{line}: an await in a branch of a conditional "
                                "expression; write an if with one await per statement")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
