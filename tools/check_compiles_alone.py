#!/usr/bin/env python3
"""Refuses a source file that compiles only inside its unity batch.

A unity batch compiles its files one after another in one translation unit, so a file that uses a
name it never includes still compiles when a file before it in the batch included the name's
header; built one file at a time (scripts/fuzz, VELMO_UNITY=OFF) it does not. Each file chosen is
compiled alone with -fsyntax-only, with the flags and precompiled header of its batch in a built
folder.

Compiling every file alone costs about as much CPU as the release build's compile itself, so by
default only the files a change could break are compiled: the sources changed since the base,
and every source that includes a changed header, directly or not. The base is the fork point
from main on a branch, and the first parent on main itself (the whole of the last merge).

    tools/check_compiles_alone.py <build folder> [--base REF | --all] [--jobs N]
    tools/check_compiles_alone.py --self-test   checks the choice of files on a planted tree
"""
import argparse
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SOURCE_SUFFIXES = (".cpp", ".cc")
HEADER_SUFFIXES = (".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.MULTILINE)


def git(root: pathlib.Path, *args: str) -> str:
    return subprocess.run(["git", "-C", str(root), *args], check=True, capture_output=True, text=True).stdout


def ref_exists(root: pathlib.Path, ref: str) -> bool:
    return subprocess.run(["git", "-C", str(root), "rev-parse", "--verify", "--quiet", ref + "^{commit}"],
                          capture_output=True).returncode == 0


def default_base(root: pathlib.Path):
    """The fork point from main, or HEAD's first parent when HEAD is on main; None when there is
    neither (a history of one commit), when no change can be told apart."""
    head = git(root, "rev-parse", "HEAD").strip()
    for main in ("main", "origin/main"):
        if ref_exists(root, main):
            fork = git(root, "merge-base", "HEAD", main).strip()
            if fork != head:
                return fork
            break
    return "HEAD^" if ref_exists(root, "HEAD^") else None


def changed_files(root: pathlib.Path, base: str) -> set:
    """Paths, relative to the root, that differ between the base and the working tree, untracked
    files included."""
    names = git(root, "diff", "--name-only", "--no-renames", base).splitlines()
    names += git(root, "ls-files", "--others", "--exclude-standard").splitlines()
    return {name for name in names if name}


def includers(root: pathlib.Path, sources: list) -> dict:
    """Every header of the tree mapped to the files that include it, read from the include lines
    (a quoted path from the root, or from the including file's folder)."""
    found = {}
    for path in sources:
        rel = path.relative_to(root)
        try:
            text = path.read_text(errors="replace")
        except OSError:
            continue
        for name in INCLUDE.findall(text):
            beside = (rel.parent / name).as_posix()
            target = name if (root / name).is_file() else beside if (root / beside).is_file() else None
            if target:
                found.setdefault(os.path.normpath(target), set()).add(rel.as_posix())
    return found


def affected_sources(changed: set, including: dict) -> set:
    """The sources among the changed files, and each source that includes a changed header through
    any chain of headers."""
    chosen = {name for name in changed if name.endswith(SOURCE_SUFFIXES)}
    pending = [name for name in changed if name.endswith(HEADER_SUFFIXES)]
    seen = set(pending)
    while pending:
        header = pending.pop()
        for user in including.get(header, ()):
            if user.endswith(SOURCE_SUFFIXES):
                chosen.add(user)
            elif user not in seen:
                seen.add(user)
                pending.append(user)
    return chosen


def alone_commands(build: pathlib.Path) -> dict:
    """Each source file's own compile command, as the absolute path of the source mapped to
    (arguments, folder): a unity batch's command with the batch replaced by the file, or the file's
    own command in a build without batches."""
    commands = {}
    for entry in json.loads((build / "compile_commands.json").read_text()):
        args = entry.get("arguments") or shlex.split(entry["command"])
        file = entry["file"]
        members = [file]
        if re.search(r"/Unity/unity_\d+_cxx\.cxx$", file):
            members = UNITY_INCLUDE.findall(pathlib.Path(file).read_text())
        for member in members:
            own = []
            skip = False
            for arg in args:
                if skip:
                    skip = False
                elif arg in ("-o", "-MF", "-MT", "-MQ"):
                    skip = True
                elif arg in ("-MD", "-MMD", "-c") or arg == file:
                    continue
                else:
                    own.append(arg)
            if own and os.path.basename(own[0]) in ("ccache", "sccache"):
                own = own[1:]
            commands[os.path.normpath(member)] = (own + ["-fsyntax-only", member], entry["directory"])
    return commands


def compile_alone(command) -> tuple:
    args, folder = command
    done = subprocess.run(args, cwd=folder, capture_output=True, text=True, errors="replace")
    return done.returncode, done.stderr


def tree_files(root: pathlib.Path) -> list:
    names = git(root, "ls-files", "--cached", "--others", "--exclude-standard").splitlines()
    return [root / name for name in names if name.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES)]


def check(build: pathlib.Path, base, every: bool, jobs: int) -> int:
    root = pathlib.Path(git(pathlib.Path.cwd(), "rev-parse", "--show-toplevel").strip())
    commands = alone_commands(build)
    if not every and base is None:
        base = default_base(root)
    if every:
        chosen = sorted(commands)
        what = "every source"
    elif base is None:
        # A clone without history (a shallow CI checkout) cannot tell what changed, and every file
        # alone would cost as much as the build again: say so rather than pass silently.
        chosen = []
        what = "no earlier commit to measure a change from; --all compiles every source alone"
    else:
        affected = affected_sources(changed_files(root, base), includers(root, tree_files(root)))
        chosen = sorted(p for p in (str(root / name) for name in affected) if p in commands)
        what = f"the sources changed since {base[:12]} or including a changed header"
    with ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(lambda path: (path, *compile_alone(commands[path])), chosen))
    failed = [(path, errors) for path, status, errors in results if status != 0]
    for path, errors in failed:
        print(f"{os.path.relpath(path, root)} does not compile alone: include what it uses\n{errors}",
              file=sys.stderr)
    print(f"check_compiles_alone: {len(chosen)} files ({what}), {len(failed)} failed")
    return 1 if failed else 0


def self_test() -> int:
    """Plants a tree where a source reaches a changed header through another header, and one
    through a header beside it, and checks which sources are chosen."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        files = {
            "ui/session/app_session.hpp": '#include "ui/session/forward.hpp"\n',
            "ui/session/forward.hpp": "",
            "ui/session/app_session_labels.cpp": '#include "ui/session/app_session.hpp"\n',
            "ui/session/near.cpp": '#include "forward.hpp"\n',
            "core/actions/action_queue.cpp": '#include "platform/log/logger.hpp"\n',
            "platform/log/logger.hpp": "",
            "platform/log/logger.cpp": '#include "platform/log/logger.hpp"\n',
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        including = includers(root, [root / name for name in files])
        cases = [
            ({"ui/session/forward.hpp"}, {"ui/session/app_session_labels.cpp", "ui/session/near.cpp"}),
            ({"core/actions/action_queue.cpp"}, {"core/actions/action_queue.cpp"}),
            ({"platform/log/logger.hpp", "README.md"},
             {"core/actions/action_queue.cpp", "platform/log/logger.cpp"}),
            ({"docs/architecture.md"}, set()),
        ]
        failures = 0
        for changed, expected in cases:
            got = affected_sources(changed, including)
            if got != expected:
                print(f"self-test: {sorted(changed)} chose {sorted(got)}, expected {sorted(expected)}")
                failures += 1
        # A unity batch's command, turned into each member's own.
        build = root / "build"
        unity = build / "CMakeFiles/velmo_core.dir/Unity/unity_0_cxx.cxx"
        unity.parent.mkdir(parents=True)
        unity.write_text(f'/* generated by CMake */\n\n#include "{root}/core/actions/action_queue.cpp"\n\n'
                         f'#include "{root}/platform/log/logger.cpp"\n\n')
        (build / "compile_commands.json").write_text(json.dumps([{
            "directory": str(build), "file": str(unity),
            "command": f"/usr/bin/ccache clang++ -I{root} -include pch.hxx -o unity_0_cxx.cxx.o -c {unity}"}]))
        commands = alone_commands(build)
        expected = ["clang++", f"-I{root}", "-include", "pch.hxx", "-fsyntax-only",
                    f"{root}/core/actions/action_queue.cpp"]
        if commands.get(f"{root}/core/actions/action_queue.cpp", ([], ""))[0] != expected or len(commands) != 2:
            print(f"self-test: the batch's command became {commands}")
            failures += 1
        print(f"check_compiles_alone self-test: {len(cases) + 1 - failures} of {len(cases) + 1} passed")
        return 1 if failures else 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", type=pathlib.Path)
    parser.add_argument("--base", help="the commit the change is measured from")
    parser.add_argument("--all", action="store_true", help="every source, whatever changed")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--self-test", action="store_true")
    options = parser.parse_args()
    if options.self_test:
        sys.exit(self_test())
    if options.build is None:
        parser.error("a build folder is needed")
    sys.exit(check(options.build.resolve(), options.base, options.all, options.jobs))
