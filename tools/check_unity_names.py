#!/usr/bin/env python3
"""Refuses file-local names that two source files of one program both declare.

Unity builds compile a program's files in batches, one translation unit each, so the names of
every file's anonymous namespace and its other internal names (static functions, const and
constexpr variables, type aliases at namespace scope) meet those of the files beside it. The
batches shift whenever a file is added, so any two files of one library or test program may meet.
Give such names something of their file (`kDraftColumns`, not `kColumns`), or move a shared
helper into a header.

    tools/check_unity_names.py [root ...]
"""
import collections
import pathlib
import re
import sys

from check_coawait_temporaries import strip

ROOTS = ("platform", "core", "ui", "app")
IDENT = r"[A-Za-z_]\w*"


def program_of(path: pathlib.Path) -> str:
    """The library or test program a source file is compiled into."""
    kind = "tests" if path.name.endswith("_test.cpp") else "library"
    return f"{path.parts[0]} {kind}"


def statements(text: str, start: int, end: int):
    """Yields (head, has_body, body_start, body_end) for each declaration between start and end,
    at that brace depth: the head is the text before its body or its closing semicolon."""
    i = start
    head_start = start
    paren = 0
    while i < end:
        c = text[i]
        if c in "([":
            paren += 1
        elif c in ")]":
            paren -= 1
        elif c == ";" and paren == 0:
            yield text[head_start:i], False, i, i
            head_start = i + 1
        elif c == "{" and paren == 0:
            close = matching(text, i)
            head = text[head_start:i]
            # An initialiser in braces ends at its semicolon, not at the brace.
            after = re.match(r"\s*;", text[close + 1:])
            if "=" in head.split("(")[0] or (after and not re.search(r"\)\s*(const\s*)?(noexcept\s*)?$", head)
                                             and not re.search(r"\b(namespace|struct|class|enum|union)\b", head)):
                yield head, False, i, close
                i = close + 1 + (after.end() if after else 0)
                head_start = i
                continue
            yield head, True, i + 1, close
            i = close + 1
            head_start = i
            continue
        i += 1


def matching(text: str, open_at: int) -> int:
    depth = 0
    for j in range(open_at, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def declared_name(head: str, has_body: bool, anonymous: bool):
    """The internal name a namespace-scope declaration introduces, or None."""
    head = re.sub(r"^\s*(template\s*<[^{;]*?>\s*)+", "", head.strip())
    head = re.sub(r"\[\[[^\]]*\]\]", " ", head).strip()
    if not head or head.startswith("#"):
        return None
    if re.match(r"(extern\b|friend\b|using\s+namespace\b|static_assert\b)", head):
        return None
    m = re.match(rf"using\s+({IDENT})\s*=", head)
    if m:
        return m.group(1)
    if head.startswith("using"):
        return None  # a using-declaration names an entity that exists anyway
    m = re.match(rf"namespace\s+({IDENT})\s*=", head)
    if m:
        return m.group(1)
    m = re.match(rf"(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+({IDENT})\b(?!\s*::)", head)
    if m:
        return m.group(1) if has_body else None
    if re.match(r"(?:struct|class|union|enum)\b", head):
        return None  # a nested class of a public one, defined here
    internal = anonymous or re.match(r"(static|constexpr|const)\b", head) or re.search(r"\bconst\s+" + IDENT + r"\s*$", head)
    if not internal:
        return None
    if "operator" in head:
        return None
    before = head.split("=")[0] if "(" not in head.split("=")[0] else head.split("(")[0]
    declarator = re.search(rf"((?:{IDENT}\s*::\s*)*{IDENT})\s*(?:<[^<>]*>)?\s*$", before)
    if not declarator or "::" in declarator.group(1):
        return None  # a member or a name of another namespace, defined here
    name = declarator.group(1)
    if name.isupper():
        return None  # a macro such as TEST(...)
    return name


def scan(text: str, start: int, end: int, path: list, anonymous: bool, found: list):
    for head, has_body, body_start, body_end in statements(text, start, end):
        m = re.match(rf"\s*(inline\s+)?namespace(\s+({IDENT}(?:::{IDENT})*))?\s*$", head)
        if has_body and m:
            name = m.group(3)
            if name:
                scan(text, body_start, body_end, path + name.split("::"), False, found)
            else:
                scan(text, body_start, body_end, path, True, found)
            continue
        if re.match(r'\s*extern\s*$', head):
            continue
        name = declared_name(head, has_body, anonymous)
        if name:
            line = text.count("\n", 0, body_start) + 1
            # Only a name of internal linkage can hide a public one: a const return type does not
            # make a function file-local, as it makes a variable.
            linkage_internal = anonymous or re.match(r"\s*(template\s*<[^{;]*?>\s*)*static\b", head) is not None
            found.append(("::".join(path + [name]), line, linkage_internal))


def public_names(text: str, start: int, end: int, path: list, types: set, functions: set):
    """Collects the types and functions a header declares outside anonymous namespaces. A file-local
    name that equals one hides it from every file after it in a batch: the anonymous namespaces of
    a batch's files are one namespace, searched before the one that encloses it, so a call made
    from inside one finds the file-local overloads and stops there."""
    for head, has_body, body_start, body_end in statements(text, start, end):
        m = re.match(rf"\s*(inline\s+)?namespace(\s+({IDENT}(?:::{IDENT})*))?\s*$", head)
        if has_body and m:
            if m.group(3):
                public_names(text, body_start, body_end, path + m.group(3).split("::"), types, functions)
            continue
        head = re.sub(r"^\s*(template\s*<[^{;]*?>\s*)+", "", head.strip())
        head = re.sub(r"\[\[[^\]]*\]\]", " ", head).strip()
        m = re.match(rf"(?:using\s+({IDENT})\s*=|(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+({IDENT})\b(?!\s*::))", head)
        if m and (has_body or m.group(1)):
            types.add("::".join(path + [m.group(1) or m.group(2)]))
            continue
        if re.match(r"(using|typedef|friend|static_assert|struct|class|union|enum)\b", head) or "operator" in head:
            continue
        before = head.split("(")[0]
        if "(" not in head or "=" in before:
            continue
        declarator = re.search(rf"(?:^|[\s*&>])((?:{IDENT}\s*::\s*)*{IDENT})\s*$", before)
        if declarator and "::" not in declarator.group(1) and not declarator.group(1).isupper():
            functions.add("::".join(path + [declarator.group(1)]))


def readable(file: pathlib.Path) -> str:
    text = strip(file.read_text(encoding="utf-8", errors="replace"))
    # Preprocessor lines end in no semicolon: blank them, keeping the line count.
    return re.sub(r"(?m)^[ \t]*#(?:.*\\\n)*.*$", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def main() -> int:
    roots = sys.argv[1:] or ROOTS
    seen = collections.defaultdict(lambda: collections.defaultdict(list))
    internal = collections.defaultdict(set)
    for root in roots:
        base = pathlib.Path(root)
        if not base.exists():
            continue
        for file in sorted(base.rglob("*.cpp")):
            if file.name.endswith("_bench.cpp"):
                continue
            text = readable(file)
            found = []
            scan(text, 0, len(text), [], False, found)
            for name, line, linkage_internal in found:
                seen[program_of(file)][name].append(f"{file}:{line}")
                if linkage_internal:
                    internal[program_of(file)].add(name)
    types, functions = set(), set()
    for root in roots:
        for header in sorted(pathlib.Path(root).rglob("*.hpp")) if pathlib.Path(root).exists() else []:
            text = readable(header)
            public_names(text, 0, len(text), [], types, functions)
    clashes = 0
    # Xlib defines None, Success, Status and more as macros: a header that brings them would carry
    # them into every file after its includer in a batch. CMake compiles a source that includes
    # an X header alone; headers keep them out (app/gtk/x11_window.hpp).
    for root in roots:
        for header in sorted(pathlib.Path(root).rglob("*.hpp")) if pathlib.Path(root).exists() else []:
            if re.search(r"(?m)^\s*#\s*include\s*<(gdk/x11|X11)/", header.read_text(encoding="utf-8", errors="replace")):
                clashes += 1
                print(f"{header}: a header includes X's headers, whose macros reach every file batched after it")
    for program, names in sorted(seen.items()):
        for name, places in sorted(names.items()):
            kind = "type" if name in types else "function" if name in functions and name in internal[program] else None
            if kind:
                clashes += 1
                print(f"{program}: file-local `{name}` hides the public {kind} of that name: {', '.join(sorted(places))}")
    for program, names in sorted(seen.items()):
        for name, places in sorted(names.items()):
            files = {p.rsplit(":", 1)[0] for p in places}
            if len(files) > 1:
                clashes += 1
                print(f"{program}: `{name}` is file-local in {len(files)} files: {', '.join(sorted(places))}")
    if clashes:
        print(f"check_unity_names: {clashes} file-local names meet in unity builds; give each a name of its file")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
