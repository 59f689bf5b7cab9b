/*
 * Checks both faces of a sync error: the sentence a user reads and the values that code compares.
 * The errors come from the public factories, so the tests also cover what each factory hands to
 * the constructor.
 */
#include "core/sync/sync_error.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SyncError, SaysOneSentencePerCase) {
    // SyncError has no default constructor, so every row has to build its error through a factory.
    const struct {
        const char* name;
        SyncError error;
        const char* sentence;
    } cases[] = {
        {"incomplete", SyncError::incomplete(3),
         "3 items could not be fetched. They are tried again on the next sync."},
        {"incomplete, one item reads as plural", SyncError::incomplete(1),
         "1 items could not be fetched. They are tried again on the next sync."},
        {"provider", SyncError::provider(SyncProblem::apiNotEnabled),
         "The mail provider refused the request (apiNotEnabled)."},
        {"account missing", SyncError::accountMissing(), "This account is not in the database."},
        {"account mismatch", SyncError::accountMismatch(),
         "The sign-in belongs to a different mailbox than this account."},
        {"needs reauth", SyncError::needsReauth(), "The account needs a new sign-in."},
        {"offline", SyncError::offline(), "No connection to the mail server."},
        {"not ready", SyncError::notReady(), "The first sync has not finished yet."},
        {"space missing", SyncError::spaceMissing(), "This space is not in the database."},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message; the expectation below does not stop the loop,
        // so several rows can fail in one run.
        SCOPED_TRACE(c.name);
        // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(c.error.what(), c.sentence);
    }
}

TEST(SyncError, EqualsTheSameCaseWithTheSameValue) {
    EXPECT_EQ(SyncError::incomplete(2), SyncError::incomplete(2));
    EXPECT_NE(SyncError::incomplete(2), SyncError::incomplete(3));
    EXPECT_EQ(SyncError::provider(SyncProblem::refused), SyncError::provider(SyncProblem::refused));
    EXPECT_NE(SyncError::provider(SyncProblem::refused), SyncError::provider(SyncProblem::dailyLimit));
    // Both carry a count of 0 and no refusal, so the case alone must tell them apart.
    EXPECT_NE(SyncError::offline(), SyncError::needsReauth());
    // An empty optional never equals a plain value, so this also proves that the refusal is
    // present.
    EXPECT_EQ(SyncError::provider(SyncProblem::dailyLimit).problem(), SyncProblem::dailyLimit);
    EXPECT_EQ(SyncError::incomplete(4).failed(), 4);
}

}  // namespace
}  // namespace velmo
