/*
 * Runs the report methods under a LogCapture and compares the captured sync lines word for word,
 * and for publish() also the signpost events. syncLines and newMailEvents narrow the captured
 * records to those the tests are about, so other output does not count.
 */
#include "core/sync/sync_report.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/sync/backfill_report.hpp"
#include "core/sync/body_load_report.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/log/signpost_recorder.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The expected lines show only the first eight characters of this id, 01234567.
constexpr const char* kSyncReportAccount = "0123456789abcdef";

std::vector<LogLine> syncLines(const LogCapture& capture) {
    std::vector<LogLine> lines;
    for (const LogLine& line : capture.lines()) {
        if (line.subsystem == "velmo" && line.category == "sync") lines.push_back(line);
    }
    return lines;
}

// Reads the recorder shared by the whole process, so a test has to clear it before the call it
// checks.
std::vector<std::string> newMailEvents() {
    std::vector<std::string> messages;
    for (const SignpostRecord& record : SignpostRecorder::shared().snapshot()) {
        if (record.name == "NewMailStored" && record.kind == SignpostKind::event) messages.push_back(record.message);
    }
    return messages;
}

TEST(SyncReport, LogsEachPassAndSignalsNewMail) {
    // One delta case writes mail and gives an event, while the initial and resync cases write mail
    // and give none, which ties the event to the kind as well as to the count.
    const struct {
        const char* name;
        SyncReport report;
        LogLevel level;
        std::string line;
        std::vector<std::string> events;
    } cases[] = {
        {"a delta pass without records", {.kind = SyncReport::Kind::delta}, LogLevel::debug,
         "Account 01234567: delta pass, nothing new", {}},
        {"a delta pass that wrote mail",
         {.kind = SyncReport::Kind::delta, .threadsWritten = 2, .messagesWritten = 3, .changeRecords = 4},
         LogLevel::info, "Account 01234567: delta pass, 4 change records, 2 threads and 3 messages written",
         {"3 messages"}},
        {"a delta pass of label changes only", {.kind = SyncReport::Kind::delta, .labelChanges = 1, .changeRecords = 1},
         LogLevel::info, "Account 01234567: delta pass, 1 change records, 0 threads and 0 messages written", {}},
        {"an initial pass never signals new mail",
         {.kind = SyncReport::Kind::initial, .threadsWritten = 200, .messagesWritten = 250}, LogLevel::info,
         "Account 01234567: initial pass, 0 change records, 200 threads and 250 messages written", {}},
        {"a resync", {.kind = SyncReport::Kind::resync, .threadsWritten = 5, .messagesWritten = 6}, LogLevel::info,
         "Account 01234567: resync pass, 0 change records, 5 threads and 6 messages written", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the "3 messages" event of the second case would still be there in the
        // third, which expects none.
        SignpostRecorder::shared().clear();
        const LogCapture capture;
        c.report.publish(kSyncReportAccount);
        const auto lines = syncLines(capture);
        // Stops here on an empty capture, before lines[0] is read.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].message, c.line);
        EXPECT_EQ(newMailEvents(), c.events);
    }
}

// Raw texts match by exact case: "initial" is a kind, "Delta" is not, and "backfill" names none.
TEST(SyncReport, KindsReadOnlyTheirOwnRawTexts) {
    EXPECT_EQ(rawValue(SyncReport::Kind::resync), "resync");
    EXPECT_EQ(fromRaw<SyncReport::Kind>("initial"), SyncReport::Kind::initial);
    EXPECT_EQ(fromRaw<SyncReport::Kind>("Delta"), std::nullopt);
    EXPECT_EQ(fromRaw<SyncReport::Kind>("backfill"), std::nullopt);
}

// Durations add like counts, 1500 ms and 250 ms to 1750 ms, and a default report changes nothing
// when added.
TEST(BodyLoadReport, AddsFieldByField) {
    const BodyLoadReport first{.threads = 2, .messages = 4, .attachments = 1, .inlineImages = 0, .failed = 1,
                               .duration = 1500ms};
    const BodyLoadReport second{.threads = 3, .messages = 5, .attachments = 2, .inlineImages = 6, .failed = 0,
                                .duration = 250ms};
    EXPECT_EQ(first + second, (BodyLoadReport{.threads = 5, .messages = 9, .attachments = 3, .inlineImages = 6,
                                              .failed = 1, .duration = 1750ms}));
    EXPECT_EQ(first + BodyLoadReport{}, first);
}

TEST(BodyLoadReport, AndBackfillPagesLogTheirCounts) {
    const LogCapture capture;
    BodyLoadReport{.threads = 7, .messages = 12, .failed = 2}.log(kSyncReportAccount, SyncPriority::userInitiated);
    // The page number 3 and the 5 failures come in as arguments, the other counts from the fields;
    // 480 fetched, 15 skipped and 5 failed add up to the 500 listed. The pages field does not
    // appear in the line.
    BackfillReport{.pages = 1, .threadsListed = 500, .threadsFetched = 480, .threadsSkipped = 15}.logPage(kSyncReportAccount, 3,
                                                                                                           5);
    // Takes no account, so its line carries no account tag.
    BackfillReport::logGivenUp(4);
    std::vector<std::string> messages;
    for (const LogLine& line : syncLines(capture)) messages.push_back(line.message);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Account 01234567: bodies (userInitiated), 7 threads, 12 loaded, 2 failed",
                            "Account 01234567: backfill page 3, 500 listed, 480 fetched, 15 skipped, 5 failed",
                            "Backfill skipped 4 threads that kept failing",
                        }));
}

}  // namespace
}  // namespace velmo
