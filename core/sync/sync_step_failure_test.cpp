/*
 * Checks the label and detail given to each family of error, and the log line of a dropped step.
 * The exceptions are wrapped with make_exception_ptr, so the tests need no throw of their own.
 */
#include "core/sync/sync_step_failure.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "core/gmail/gmail_error.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_source_error.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

// Several cases carry a text, such as "malformed" or "quota", that must be absent from the result;
// label and detail are compared in full, so a leaked text would fail the case. The two offline
// errors come out differently: SyncError's gives the label "offline", Gmail's gives "failed" with
// "offline" as its detail.
TEST(SyncStepFailure, LabelsTheErrorAStepStoppedOn) {
    const struct {
        const char* name;
        std::exception_ptr error;
        SyncStepFailure expected;
    } cases[] = {
        {"needs reauth", std::make_exception_ptr(SyncError::needsReauth()), {"needsReauth", std::nullopt}},
        {"offline", std::make_exception_ptr(SyncError::offline()), {"offline", std::nullopt}},
        {"provider refusal", std::make_exception_ptr(SyncError::provider(SyncProblem::blockedByAdmin)),
         {"blockedByAdmin", std::nullopt}},
        {"incomplete", std::make_exception_ptr(SyncError::incomplete(3)), {"incomplete", std::nullopt}},
        {"another sync error by its type", std::make_exception_ptr(SyncError::notReady()), {"failed", "SyncError"}},
        {"a Gmail refusal", std::make_exception_ptr(GmailError::api(403, "dailyLimitExceeded", "quota")),
         {"dailyLimit", "403 dailyLimitExceeded"}},
        {"Gmail throttling", std::make_exception_ptr(GmailError::rateLimited(std::nullopt)),
         {"rateLimited", "rateLimited"}},
        {"a Gmail error that is no refusal", std::make_exception_ptr(GmailError::server(503)), {"failed", "503"}},
        {"Gmail offline is no sync error", std::make_exception_ptr(GmailError::offline()), {"failed", "offline"}},
        {"any other error by its type, never its text",
         std::make_exception_ptr(SyncSourceError(SyncSourceError::Case::cursorExpired)), {"failed", "SyncSourceError"}},
        {"a standard error", std::make_exception_ptr(std::out_of_range("token=secret")), {"failed", "out_of_range"}},
        {"a full disk", std::make_exception_ptr(SqliteError(SQLITE_FULL, "database or disk is full")), {"diskFull", std::nullopt}},
        {"another database error by its type", std::make_exception_ptr(SqliteError(SQLITE_CORRUPT, "malformed")),
         {"failed", "SqliteError"}},
    };
    for (const auto& c : cases) {
        // Names the failing row, as the EXPECT line is the same for all.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncStepFailure::of(c.error), c.expected);
    }
}

TEST(SyncStepFailure, LogsADroppedStepByTheAccountsTagAndTheFailuresLabel) {
    LogCapture log;
    // The id and the error's text both hold an address, and comparing the whole line below shows
    // that neither reaches the log: the id is cut to 0123abcd and the text is left out.
    logDroppedSyncStep("0123abcd-ann@example.com", "settle the sync state",
                       std::make_exception_ptr(GmailError::api(403, "dailyLimitExceeded", "quota for ann@example.com")));
    const std::vector<LogLine> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::notice);
    EXPECT_EQ(lines[0].message, "Account 0123abcd: could not settle the sync state: dailyLimit 403 dailyLimitExceeded");
}

}  // namespace
}  // namespace velmo
