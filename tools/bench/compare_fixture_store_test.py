#!/usr/bin/env python3
"""The figures compare_fixture_store.py reads from bench_fixture_store's output pair a typical search
across heads whose label column differs in width: each is keyed by its query text."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_fixture_store  # noqa: E402

# Labels as the benchmark names them, the longest filling 23 characters, and queries of up to 24.
SEARCHES = [("one word", "invoice"), ("two words", "budget review"), ("a phrase", '"notes from the"'),
            ("a rare recipient, word", "to:runa.lindqvar invoice"), ("a recipient no mail has", "to:nobody.here")]


def output(label_width):
    lines = ["100000 threads"]
    for number, (label, query) in enumerate(SEARCHES):
        lines.append("  search %-*s %-22s %4d hits%s, %6d full-text rows, median of ten: %.3f ms"
                     % (label_width, label, query, 201, " (broad)" if number % 2 else "", 4000, number + 0.5))
    lines.append("  broad search the              201 hits (broad),  90000 full-text rows, median of ten: 2.000 ms")
    return "\n".join(lines) + "\n"


class FiguresOf(unittest.TestCase):
    def test_a_search_is_keyed_by_its_query_whatever_the_label_width(self):
        wanted = {(100000, f"{query} (ms)"): number + 0.5 for number, (_, query) in enumerate(SEARCHES)}
        wanted[(100000, "broad the (ms)")] = 2.0
        for width in (22, 23):
            with self.subTest(label_width=width):
                self.assertEqual(compare_fixture_store.figures_of(output(width)), wanted)


if __name__ == "__main__":
    unittest.main()
