#!/usr/bin/env python3
"""outside_figures.py's pure parts: a search key's sample whose first changed paint came after a mail
the fake Gmail delivered since the key is set aside, read from the application's own log; the
summary of a sitting that measures two builds beside the peer; and the wake-ups' windows and their
split between the main process and the ones below it."""
import calendar
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import outside_figures  # noqa: E402

# The application's standard error as a fake account's run writes it.
LOG = """2027-01-01T03:22:33.118Z info [velmo/notifications] A notification about new mail is not sent: the window that lists it is active
2027-01-01T03:22:33.229Z info [velmo/FakeAccounts] fake robin.hale@example.com delivered arrival-17
2027-01-01T03:22:33.240Z info [velmo/sync] Account 9650E43D: history 1 change records
2027-01-01T03:22:33.599Z info [velmo/FakeAccounts] fake robin.hale@example.com delivered arrival-18
"""
AT_33 = calendar.timegm((2027, 1, 1, 3, 22, 33, 0, 0, 0))


class SearchBesideASync(unittest.TestCase):
    def test_the_deliveries_are_read_from_the_log_to_the_millisecond(self):
        times = outside_figures.delivery_times(LOG)
        self.assertEqual(len(times), 2)
        self.assertAlmostEqual(times[0], AT_33 + 0.229, places=3)
        self.assertAlmostEqual(times[1], AT_33 + 0.599, places=3)

    def test_a_sample_painted_after_a_delivery_since_its_key_is_set_aside(self):
        deliveries = outside_figures.delivery_times(LOG)
        cases = [
            # (pressed at, sample ms, set aside)
            (AT_33 + 0.160, 107.3, True),   # the key changed nothing: arrival-17's row was the first change
            (AT_33 + 0.160, 20.0, False),   # painted before arrival-17 came
            (AT_33 + 0.240, 30.0, False),   # arrival-17 came before the key: its sync's cost is the key's
            (AT_33 + 0.590, 9.0, True),     # arrival-18 came between the key and its paint
            (AT_33 + 1.000, 300.0, False),  # nothing delivered after that key
        ]
        for pressed, sample, set_aside in cases:
            with self.subTest(pressed=pressed - AT_33, sample=sample):
                kept, aside = outside_figures.split_arrival_paints([sample], [pressed], deliveries)
                self.assertEqual((aside, kept) if set_aside else (kept, aside), ([sample], []))

    def test_a_run_with_nothing_delivered_keeps_every_sample(self):
        samples = [3.8, 22.1, 140.0]
        kept, aside = outside_figures.split_arrival_paints(samples, [AT_33, AT_33 + 1, AT_33 + 2], [])
        self.assertEqual((kept, aside), (samples, []))


def run(**figures):
    """A start that gave every row, a figure of 1 where the case names none."""
    whole = {name: [1.0] if flat else 1.0 for _, name, _, flat, _ in outside_figures.START_ROWS}
    whole.update(figures)
    return whole


def side(runs, reasons=None):
    found = outside_figures.new_side()
    found["runs"], found["reasons"] = runs, reasons or {}
    return found


def line_of(lines, title):
    return next(line for line in lines if line.startswith(title + ":"))


class TwoBuildsInOneSitting(unittest.TestCase):
    AFTER = side([run(painted_ms=200.0, archives_ms=[10.0, 12.0]), run(painted_ms=220.0, archives_ms=[14.0])])
    BEFORE = side([run(painted_ms=400.0, archives_ms=[20.0, 30.0]), run(painted_ms=440.0, archives_ms=[24.0])])
    PEERS = [{"painted_ms": 500.0}, {"painted_ms": 520.0}]

    def test_a_row_pairs_each_side_and_gives_both_ratios(self):
        lines, complete = outside_figures.summary(self.AFTER, self.BEFORE, self.PEERS, None, "invoice")
        self.assertTrue(complete)
        self.assertEqual(
            line_of(lines, "start to window painted"),
            "start to window painted: before median 420.0 ms, p95 440.0 ms (2 samples); "
            "after median 210.0 ms, p95 220.0 ms (2 samples); Geary median 510.0 ms, p95 520.0 ms (2 samples); "
            "after to Geary 0.41x; after to before: medians 0.50x, p95s 0.50x")
        # A row of samples pools every run's; a row not naming the peer leaves Geary out.
        self.assertEqual(
            line_of(lines, "a (archive) to the row redrawn"),
            "a (archive) to the row redrawn: before median 24.0 ms, p95 30.0 ms (3 samples); "
            "after median 12.0 ms, p95 14.0 ms (3 samples); after to before: medians 0.50x, p95s 0.47x")

    def test_a_row_the_before_build_cannot_give_is_not_taken_and_fails_nothing(self):
        lacking = "it ended with status 2: unknown option --window-size"
        before = side([], {"painted_ms": lacking, "archives_ms": lacking})
        lines, complete = outside_figures.summary(self.AFTER, before, self.PEERS, None, "invoice")
        self.assertTrue(complete)
        self.assertEqual(
            line_of(lines, "start to window painted"),
            f"start to window painted: before not taken ({lacking}); after median 210.0 ms, p95 220.0 ms "
            "(2 samples); Geary median 510.0 ms, p95 520.0 ms (2 samples); after to Geary 0.41x")
        # A row some of its runs gave is printed with the reason for the rest.
        some = side(self.BEFORE["runs"], {"archives_ms": "1 of the archives changed nothing in their region"})
        lines, _ = outside_figures.summary(self.AFTER, some, [], "--no-peer", "invoice")
        self.assertIn("before median 24.0 ms, p95 30.0 ms (3 samples), with some not taken (1 of the archives",
                      line_of(lines, "a (archive) to the row redrawn"))

    def test_a_figure_the_after_build_lacks_fails_the_sitting(self):
        after = side([run(archives_ms=[])], {"archives_ms": "2 of the archives changed nothing in their region"})
        for before in (None, self.BEFORE):
            with self.subTest(paired=before is not None):
                lines, complete = outside_figures.summary(after, before, [], "--no-peer", "invoice")
                self.assertFalse(complete)

    def test_one_build_keeps_the_summary_it_had(self):
        lines, complete = outside_figures.summary(self.AFTER, None, self.PEERS, None, "invoice")
        self.assertEqual(
            line_of(lines, "start to window painted"),
            "start to window painted: median 210.0 ms, p95 220.0 ms (2 samples); "
            "Geary median 510.0 ms, p95 520.0 ms (2 samples); ratio of medians 0.41x")
        lines, _ = outside_figures.summary(self.AFTER, None, [], "--no-peer", "invoice")
        self.assertTrue(line_of(lines, "start to window painted").endswith("; Geary's figure skipped (--no-peer)"))

    def test_each_round_starts_in_another_order_than_the_last(self):
        for names in (["velmo", "geary"], ["before", "after", "geary"], ["before", "after"]):
            with self.subTest(names=names):
                rounds = [outside_figures.round_order(names, number) for number in range(1, 7)]
                for last, this in zip(rounds, rounds[1:]):
                    self.assertEqual(sorted(this), sorted(names))
                    self.assertNotEqual(this, last)
                # Over as many rounds as there are sides, each side goes first once.
                self.assertEqual(sorted(r[0] for r in rounds[:len(names)]), sorted(names))
        self.assertEqual(outside_figures.round_order(["velmo", "geary"], 2), ["geary", "velmo"])


class WakeUpsByKindAndWindow(unittest.TestCase):
    MAIN = 100

    def test_the_windows_are_read_in_order_and_a_bad_one_is_refused(self):
        self.assertEqual(outside_figures.parse_windows("5-15,35-45"), [(5.0, 15.0), (35.0, 45.0)])
        self.assertEqual(outside_figures.parse_windows(""), [])
        for bad in ("15-5", "5-15,10-20", "35-45,5-15", "5", "a-b"):
            with self.subTest(windows=bad), self.assertRaises(ValueError):
                outside_figures.parse_windows(bad)

    def test_the_main_process_and_the_ones_below_it_are_counted_apart(self):
        before = ({(self.MAIN, "100"): 10, (self.MAIN, "101"): 5, (200, "200"): 40, (200, "201"): 7}, {})
        after = ({(self.MAIN, "100"): 30, (self.MAIN, "101"): 5,
                  # The web process's thread 201 ended (left out); a helper thread was born (whole).
                  (200, "200"): 100, (200, "202"): 20}, {})
        self.assertEqual(outside_figures.wakeups(self.MAIN, before, after, 10.0),
                         {"all": 10.0, "main": 2.0, "web": 8.0})

    def test_each_window_gives_a_row_per_kind_beside_the_peer(self):
        windows = outside_figures.parse_windows("5-15,35-45")
        velmo = {"wakeups_5_15_main": 1.0, "wakeups_5_15_web": 30.0, "wakeups_35_45_main": 0.5,
                 "wakeups_35_45_web": 2.0}
        after = side([run(**velmo)])
        lines, complete = outside_figures.summary(after, None, [dict(velmo, wakeups_5_15_web=4.0)], None,
                                                  "invoice", windows)
        self.assertTrue(complete)
        self.assertEqual(
            line_of(lines, "wake-ups a second 5 to 15 s after the first row, the processes below it"),
            "wake-ups a second 5 to 15 s after the first row, the processes below it: median 30.0 /s, "
            "p95 30.0 /s (1 samples); Geary median 4.0 /s, p95 4.0 /s (1 samples); ratio of medians 7.50x")
        self.assertIn("median 0.5 /s", line_of(lines, "wake-ups a second 35 to 45 s after the first row, main process"))
        # A run that gave no window's figures leaves the sitting incomplete.
        _, complete = outside_figures.summary(side([run()]), None, [], "--no-peer", "invoice", windows)
        self.assertFalse(complete)

    def test_the_memory_after_the_threads_opened_stands_beside_the_peers_after_its_start(self):
        lines, _ = outside_figures.summary(side([run(pss_opened_mib=120.0)]), None, [{"pss_all_mib": 80.0}], None,
                                           "invoice")
        self.assertTrue(line_of(lines, "proportional memory (PSS) of all processes after the threads opened")
                        .endswith("Geary median 80.0 MiB, p95 80.0 MiB (1 samples); ratio of medians 1.50x"))


if __name__ == "__main__":
    unittest.main()
