#!/usr/bin/env python3
"""Refuses an include that reaches where its file may not.

Layers call only downwards: app -> ui -> core -> platform. Inside core the rooms stand in one
order, bottom to top (ROOM_ORDER), and so do ui's folders (UI_ORDER) and app's (APP_ORDER); a room
includes only rooms below it and itself, so no two folders include each other. Both rules hold for every file of a layer, tests included, except that the
room orders bind library code only:
the tests of a layer and their fixtures link into one program with the whole layer, so they may
use any room of it. A room's detail/ is private to that room, for tests too. tools/ holds the
development programs and the loopback fakes; only tests, fixtures and tools/ itself include it.
In ui only ui/sources, the store adapters, includes platform/sqlite; ui's tests and fixtures may,
as they build stores.

A fixture is a header that only tests and other fixtures include (a library source never does,
directly or through another header), so nothing of tools/ reaches a library.

    tools/check_rooms.py [root]       checks the tree (the repository by default)
    tools/check_rooms.py --self-test  checks the checker against planted includes
"""
import pathlib
import re
import sys
import tempfile

LAYERS = ("platform", "core", "ui", "app")
ROOM_ORDER = ("store", "todos", "content", "rules", "queries", "gmail", "practice", "auth", "sending",
              "actions", "sync", "accounts", "notifications", "dictation", "assist",
              "settingssync")
UI_ORDER = ("resources", "renderer", "design", "wording", "observation", "search", "mailbox", "commands", "listlayout",
            "feedback", "whatsnew", "palette", "todos",
            "writinghelp", "labels", "onboarding", "sources", "reading", "composer", "triage", "inbox", "accounts",
            "settings", "practice", "update", "notifications", "session", "debug", "window", "threadlist", "trays",
            "showcase")
APP_ORDER = ("gtk", "design", "renderer", "trays", "composer", "writinghelp", "accounts", "settings", "threadlist",
             "todos", "reading", "palette", "search", "notifications", "onboarding", "window", "debug", "shell",
             "showcase")
FOLDER_ORDERS = {"ui": UI_ORDER, "app": APP_ORDER}
SUFFIXES = (".hpp", ".cpp", ".h", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def room_of(path: str) -> str:
    """The room of a root-relative path: its first two folders (core/sync, tools/fake-gmail)."""
    return "/".join(path.split("/")[:2])


def is_test(path: str) -> bool:
    return path.endswith("_test.cpp")


def sources(root: pathlib.Path) -> dict:
    """Every source file under the layers and tools/, root-relative, with its quoted includes."""
    found = {}
    for top in LAYERS + ("tools",):
        for path in sorted((root / top).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                text = path.read_text(encoding="utf-8", errors="replace")
                found[path.relative_to(root).as_posix()] = INCLUDE.findall(text)
    return found


def fixtures(files: dict) -> set:
    """Headers outside tools/ that no library source reaches: only tests and fixtures include them."""
    headers = {path for path in files if path.endswith((".hpp", ".h")) and not path.startswith("tools/")}
    reached = set()
    pending = [path for path in files if not is_test(path) and not path.endswith((".hpp", ".h"))
               and not path.startswith("tools/")]
    while pending:
        for include in files.get(pending.pop(), ()):
            if include in headers and include not in reached:
                reached.add(include)
                pending.append(include)
    return headers - reached


def problems(files: dict) -> list:
    fixture_files = fixtures(files)
    found = []
    for path, includes in sorted(files.items()):
        layer = path.split("/")[0]
        room = room_of(path)
        support = is_test(path) or path in fixture_files
        for include in includes:
            top = include.split("/")[0]
            target_room = room_of(include)
            where = f"{path}: includes {include}"
            if top == "tools":
                if layer != "tools" and not support:
                    found.append(f"{where}: tools/ only for tests and fixtures")
                continue
            if top not in LAYERS:
                continue
            if "/detail/" in include and target_room != room:
                found.append(f"{where}: another room's detail/")
            if layer == "tools":
                continue
            if LAYERS.index(top) > LAYERS.index(layer):
                found.append(f"{where}: {layer} is below {top}")
            elif layer == top == "core" and not support:
                mine, theirs = path.split("/")[1], include.split("/")[1]
                for name in (mine, theirs):
                    if name not in ROOM_ORDER:
                        found.append(f"{path}: core/{name} has no place in the room order")
                if mine in ROOM_ORDER and theirs in ROOM_ORDER and ROOM_ORDER.index(theirs) > ROOM_ORDER.index(mine):
                    found.append(f"{where}: core/{mine} is below core/{theirs}")
            elif layer == top and layer in FOLDER_ORDERS and not support:
                found.extend(folder_order_problems(path, include, FOLDER_ORDERS[layer]))
    found += sqlite_outside_store_adapters(files, fixture_files)
    return sorted(set(found))


def folder_order_problems(path: str, include: str, order: tuple) -> list:
    """A library file of ui or app including a folder of its layer above its own; files at the
    layer's root have no folder."""
    mine, theirs = path.split("/"), include.split("/")
    if len(mine) < 3 or len(theirs) < 3 or mine[1] == theirs[1]:
        return []
    layer, mine, theirs = mine[0], mine[1], theirs[1]
    found = [f"{path}: {layer}/{name} has no place in the folder order" for name in (mine, theirs)
             if name not in order]
    if not found and order.index(theirs) > order.index(mine):
        found.append(f"{path}: includes {include}: {layer}/{mine} is below {layer}/{theirs}")
    return found


def sqlite_outside_store_adapters(files: dict, fixture_files: set) -> list:
    """ui library code other than ui/sources that includes platform/sqlite: the interface reaches
    the store through its adapters, and the SQL of anything else belongs to core."""
    found = []
    for path, includes in sorted(files.items()):
        if not path.startswith("ui/") or path.startswith("ui/sources/") or is_test(path) or path in fixture_files:
            continue
        for include in includes:
            if include.startswith("platform/sqlite/"):
                found.append(f"{path}: includes {include}: SQLite in ui only in ui/sources")
    return found


def check(root: pathlib.Path) -> int:
    found = problems(sources(root))
    for line in found:
        print(line)
    return 1 if found else 0


def self_test() -> int:
    """Each planted include must be refused, and the clean tree around them must pass."""
    clean = {
        "platform/async/task.hpp": "",
        "platform/async/detail/park.hpp": "",
        "platform/async/task.cpp": '#include "platform/async/detail/park.hpp"\n',
        "core/store/store.hpp": '#include "platform/async/task.hpp"\n',
        "core/store/detail/columns.hpp": "",
        "core/store/store.cpp": '#include "core/store/detail/columns.hpp"\n',
        "core/sync/sync_engine.cpp": '#include "core/store/store.hpp"\n',
        "core/sync/sync_fixture.hpp": '#include "tools/fake-gmail/fake_gmail_server.hpp"\n',
        "core/store/store_test.cpp": ('#include "core/sync/sync_fixture.hpp"\n'
                                      '#include "tools/source-tree/source_tree.hpp"\n'),
        "platform/sqlite/connection.hpp": "",
        "ui/sources/source.cpp": '#include "core/sync/sync_engine.hpp"\n#include "platform/sqlite/connection.hpp"\n',
        "ui/session/session_fixture.hpp": '#include "platform/sqlite/connection.hpp"\n',
        "ui/session/session_test.cpp": ('#include "ui/session/session_fixture.hpp"\n'
                                        '#include "platform/sqlite/connection.hpp"\n'),
        "ui/mailbox/thread_summary.hpp": "",
        "ui/inbox/inbox_model.cpp": '#include "ui/mailbox/thread_summary.hpp"\n',
        "ui/mailbox/thread_summary_test.cpp": '#include "ui/inbox/inbox_model.hpp"\n',
        "tools/fake-gmail/fake_gmail_server.hpp": '#include "core/store/store.hpp"\n',
        "app/window/main_window.hpp": "",
        "app/debug/debug_driver.cpp": '#include "app/window/main_window.hpp"\n',
        "app/window/main_window_test.cpp": '#include "app/debug/debug_driver.hpp"\n',
    }
    planted = {
        "an upward room": ("core/store/store.cpp", '#include "core/sync/sync_engine.hpp"\n'),
        "an upper layer": ("core/sync/sync_engine.cpp", '#include "ui/sources/source.hpp"\n'),
        "an upper layer from a test": ("core/store/store_test.cpp", '#include "ui/sources/source.hpp"\n'),
        "the application from ui": ("ui/sources/source.cpp", '#include "app/shell/window.hpp"\n'),
        "another room's detail": ("core/sync/sync_engine.cpp", '#include "core/store/detail/columns.hpp"\n'),
        "another room's detail from a test": ("core/sync/sync_test.cpp",
                                              '#include "core/store/detail/columns.hpp"\n'),
        "tools from a library file": ("core/sync/sync_engine.cpp", '#include "tools/source-tree/source_tree.hpp"\n'),
        "tools through a header a library uses": ("core/sync/sync_engine.cpp", '#include "core/sync/sync_fixture.hpp"\n'),
        "a room out of the order": ("core/newroom/thing.cpp", '#include "core/store/store.hpp"\n'),
        "SQLite in ui outside the store adapters": ("ui/session/session.cpp",
                                                    '#include "platform/sqlite/connection.hpp"\n'),
        "SQLite through a header a ui library file uses": ("ui/session/session.cpp",
                                                           '#include "ui/session/session_fixture.hpp"\n'),
        "an upward ui folder": ("ui/mailbox/thread_summary.cpp", '#include "ui/inbox/inbox_model.hpp"\n'),
        "an upward ui folder through a header": ("ui/mailbox/thread_summary.hpp", '#include "ui/sources/source.hpp"\n'),
        "a ui folder out of the order": ("ui/newfolder/thing.cpp", '#include "ui/mailbox/thread_summary.hpp"\n'),
        "two app folders that include each other": ("app/window/main_window.cpp",
                                                    '#include "app/debug/debug_driver.hpp"\n'),
        "an app folder out of the order": ("app/newfolder/thing.cpp", '#include "app/window/main_window.hpp"\n'),
    }

    def run(extra) -> list:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            tree = dict(clean)
            if extra:
                path, text = extra
                tree[path] = tree.get(path, "") + text
            for path, text in tree.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text(text)
            return problems(sources(root))

    failures = []
    if run(None):
        failures.append(f"the clean tree is refused: {run(None)}")
    for name, extra in planted.items():
        if not run(extra):
            failures.append(f"{name} passes")
    for failure in failures:
        print(f"check_rooms self-test: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    sys.exit(check(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)))
