#!/usr/bin/env python3
"""The search beside a sync in outside_figures.py: a key's sample whose first changed paint came after
a mail the fake Gmail delivered since the key is set aside, read from the application's own log."""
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


if __name__ == "__main__":
    unittest.main()
