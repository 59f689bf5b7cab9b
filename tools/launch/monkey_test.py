#!/usr/bin/env python3
"""The monkey starts a run again once its input removed every account the run signed in, read from
the application's own log lines."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import monkey  # noqa: E402

# A fake account's start and its removal, as the labels scene's run writes them.
SIGNED_IN = """2027-01-01T06:14:17.076Z info [velmo/auth] Profile read: the mailbox is <private>
2027-01-01T06:14:17.077Z notice [velmo/auth] Account 8EA4F8E4: signed in (new account)
2027-01-01T06:14:17.078Z notice [velmo/accounts] Account 8EA4F8E4-9E3A-4271-AB3F-C0C2849B69D1 signed in
2027-01-01T06:14:17.079Z info [velmo/sync] Account 8EA4F8E4: phase labels
"""
REMOVED = "2027-01-01T06:14:24.168Z notice [velmo/accounts] Account 8EA4F8E4-9E3A-4271-AB3F-C0C2849B69D1 removed\n"
SECOND = SIGNED_IN.replace("8EA4F8E4", "2F1C0A77")


class EveryAccountRemoved(unittest.TestCase):
    def test_the_run_has_none_left_only_once_each_signed_in_account_is_removed(self):
        cases = [
            # (log read so far, in the pieces it was read in; none left)
            ("a practice run signs in no account", [""], False),
            ("signed in", [SIGNED_IN], False),
            ("signed in, then removed", [SIGNED_IN, REMOVED], True),
            ("read in one piece", [SIGNED_IN + REMOVED], True),
            ("one of two removed", [SIGNED_IN + SECOND, REMOVED], False),
        ]
        for name, pieces, none_left in cases:
            with self.subTest(name):
                accounts = monkey.AccountsLeft()
                for piece in pieces:
                    accounts.read(piece)
                self.assertEqual(accounts.none_left(), none_left)


if __name__ == "__main__":
    unittest.main()
