/*
 * Drives AttachmentTransfers on a hand-pumped main executor against a source whose fetches stay
 * open until a test answers them, so the chip state can be checked before, during and after a
 * fetch. startDownload spawns a download and pumps until the source has recorded the call. The
 * test then resumes or fails that call's answer and pumps again before it reads the result slot.
 * Spawned work moves only while the executor is pumped, so a check placed before the pump sees the
 * earlier state.
 */
#include "ui/reading/attachment_transfers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/sync/attachment_download_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/resumer.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// Each attachment request waits until the test answers it.
class TransfersTestSource final : public EmptyInboxSource {
public:
    // One recorded fetch: its arguments as passed and the handle that ends it. The progress
    // function can be called from another thread, and even after the fetch has ended.
    struct Call {
        AttachmentSummary attachment;
        ThreadID thread;
        ProgressFunction progress;
        std::shared_ptr<Resumer<std::filesystem::path>> answer;
    };

    asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                             ProgressFunction progress) override {
        // Recording the resumer is what makes a fetch visible to the test; the coroutine below
        // stays suspended until that resumer is used.
        auto registration = [this, attachment, thread, progress](std::shared_ptr<Resumer<std::filesystem::path>> answer) {
            calls.push_back({attachment, thread, progress, std::move(answer)});
        };
        co_return co_await park<std::filesystem::path>(std::move(registration));
    }

    std::vector<Call> calls;  // on the main thread only
};

// The parameters are taken by value, so the coroutine frame owns the model and strings while the
// download runs. That shared pointer also keeps the model alive. `result` is a plain pointer, so
// the slot must outlive the coroutine.
asio::awaitable<void> transfersCollect(std::shared_ptr<AttachmentTransfers> transfers, AttachmentSummary attachment,
                                       ThreadID thread, std::optional<std::optional<std::filesystem::path>>* result) {
    *result = co_await transfers->download(std::move(attachment), std::move(thread));
}

class AttachmentTransfersTest : public ::testing::Test {
protected:
    // Runs leftover tasks in the destructor body, while the source, folder and model members still
    // exist.
    ~AttachmentTransfersTest() override { main.runUntilNoWork(); }

    // A download running in the background; its answer lands in the returned slot.
    std::shared_ptr<std::optional<std::optional<std::filesystem::path>>> startDownload(const AttachmentSummary& attachment) {
        // The outer optional is empty until the download ends; the inner one is empty when it
        // ended without a file.
        auto result = std::make_shared<std::optional<std::optional<std::filesystem::path>>>();
        auto body = [transfers = transfers, attachment, thread = thread, result] {
            return transfersCollect(transfers, attachment, thread, result.get());
        };
        Task::spawn(main.executor(), std::move(body));
        // Pumping here means a fetch, if one was started, is already in source->calls when the
        // caller gets the slot.
        main.runUntilIdle();
        return result;
    }

    // The temporary stream closes at the end of its statement, so the file is on disk before the
    // path is returned. The same name gives the same path again.
    std::filesystem::path makeFile(const std::string& name) {
        const std::filesystem::path file = folder.file(name);
        std::ofstream(file) << "bytes";
        return file;
    }

    // Order matters: the initializer of `transfers` uses both `main` and `source`, so they must be
    // declared above it.
    ManualMainExecutor main;
    std::shared_ptr<TransfersTestSource> source = std::make_shared<TransfersTestSource>();
    std::shared_ptr<AttachmentTransfers> transfers = AttachmentTransfers::make(source, main.executor());
    TemporaryDirectory folder;
    ThreadID thread{"acc", "t1"};
    AttachmentSummary report{"m1", "a1", "report.pdf"};
};

TEST_F(AttachmentTransfersTest, ReadyFileIsServedWithoutTheSourceUntilItIsDeleted) {
    const std::filesystem::path file = makeFile("report.pdf");
    auto first = startDownload(report);
    ASSERT_EQ(source->calls.size(), 1u);
    EXPECT_EQ(source->calls[0].thread, thread);
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(0));
    source->calls[0].answer->resume(file);
    main.runUntilIdle();
    EXPECT_EQ(*first, std::optional<std::filesystem::path>(file));
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloaded());
    EXPECT_TRUE(transfers->running().empty());

    // Nobody answers a fetch here, so this run can finish only because the known file is served
    // directly.
    EXPECT_EQ(main.run(transfers->download(report, thread)), file);
    EXPECT_EQ(source->calls.size(), 1u);

    // With the file gone, the finished transfer no longer counts and the next download must ask
    // the source again.
    std::filesystem::remove(file);
    auto again = startDownload(report);
    EXPECT_EQ(source->calls.size(), 2u);
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(0));
    // Recreates the file under the same path, which is why the last check can still compare with
    // `file`.
    source->calls[1].answer->resume(makeFile("report.pdf"));
    main.runUntilIdle();
    EXPECT_EQ(*again, std::optional<std::filesystem::path>(file));
}

// The second download joins the fetch already running for the same attachment, so one answer must
// fill both slots.
TEST_F(AttachmentTransfersTest, DownloadsAtOnceShareOneFetch) {
    auto first = startDownload(report);
    auto second = startDownload(report);
    ASSERT_EQ(source->calls.size(), 1u);
    EXPECT_EQ(transfers->running().size(), 1u);
    const std::filesystem::path file = makeFile("report.pdf");
    source->calls[0].answer->resume(file);
    main.runUntilIdle();
    EXPECT_EQ(*first, std::optional<std::filesystem::path>(file));
    EXPECT_EQ(*second, std::optional<std::filesystem::path>(file));
    EXPECT_TRUE(transfers->running().empty());
}

// Offline, isDownloaded decides: the remote attachment is refused before the source is asked,
// while the local one still goes through the source to get its path.
TEST_F(AttachmentTransfersTest, OfflineFetchesOnlyFilesAlreadyHere) {
    transfers->isOffline = [] { return true; };
    AttachmentSummary local = report;
    local.isDownloaded = true;
    const AttachmentSummary remote{"m1", "a2", "photo.jpg"};

    EXPECT_EQ(main.run(transfers->download(remote, thread)), std::nullopt);
    EXPECT_TRUE(source->calls.empty());
    EXPECT_EQ(transfers->state(remote), AttachmentChipState::failed(AttachmentFailure::Case::offline));

    auto result = startDownload(local);
    ASSERT_EQ(source->calls.size(), 1u);
    const std::filesystem::path file = makeFile("report.pdf");
    source->calls[0].answer->resume(file);
    main.runUntilIdle();
    EXPECT_EQ(*result, std::optional<std::filesystem::path>(file));
}

TEST_F(AttachmentTransfersTest, FailedFetchShowsWhyInTheChip) {
    // The first three rows leave a failure in the chip, and a needed sign-in shows as the plain
    // failed case. Cancellation is no failure: the chip falls back to what the summary says,
    // remote or downloaded.
    const struct {
        const char* name;
        std::exception_ptr error;
        bool summaryDownloaded;
        AttachmentChipState expected;
    } cases[] = {
        {"failure of the source", std::make_exception_ptr(AttachmentFailure(AttachmentFailure::Case::notFound)), false,
         AttachmentChipState::failed(AttachmentFailure::Case::notFound)},
        {"sign-in to renew is a plain failure",
         std::make_exception_ptr(AttachmentFailure(AttachmentDownloadError(AttachmentDownloadError::Case::needsReauth))),
         false, AttachmentChipState::failed(AttachmentFailure::Case::failed)},
        {"any other error", std::make_exception_ptr(std::runtime_error("disk")), false,
         AttachmentChipState::failed(AttachmentFailure::Case::failed)},
        {"cancelled, not here", cancellationError(), false, AttachmentChipState::remote()},
        {"cancelled, here", cancellationError(), true, AttachmentChipState::downloaded()},
    };
    // Gives each row its own attachment, a0 to a4, so a failure kept for one row cannot colour the
    // next.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttachmentSummary attachment{"m2", "a" + std::to_string(index++), "notes.txt"};
        attachment.isDownloaded = c.summaryDownloaded;
        auto result = startDownload(attachment);
        // Calls from earlier rows stay in the list, so the newest entry is this row's fetch.
        source->calls.back().answer->fail(c.error);
        main.runUntilIdle();
        // Tells "ended without a file" from "still running", and guards the double dereference
        // below.
        ASSERT_TRUE(result->has_value());
        EXPECT_EQ(**result, std::nullopt);
        EXPECT_EQ(transfers->state(attachment), c.expected);
        // Only a failure keeps an entry: the count is 1 for the three failed rows and 0 for the
        // two cancelled ones, whose state then comes from the summary.
        EXPECT_EQ(transfers->transfers().count(attachment.id()), std::holds_alternative<AttachmentChipState::Failed>(
                                                                       c.expected.value) ? 1u : 0u);
        EXPECT_TRUE(transfers->running().empty());
    }
}

TEST_F(AttachmentTransfersTest, RetryStartsAgainOnlyFromAFailure) {
    AttachmentSummary downloaded{"m1", "a2", "here.txt"};
    downloaded.isDownloaded = true;
    const AttachmentSummary forced{"m1", "a3", "busy.txt"};
    transfers->setState(AttachmentChipState::downloading(0.5), forced);
    // Covers the three states that retry must leave alone: remote, downloaded and downloading at
    // 0.5.
    for (const auto& attachment : {report, downloaded, forced}) {
        const AttachmentChipState before = transfers->state(attachment);
        transfers->retry(attachment, thread);
        main.runUntilIdle();
        EXPECT_EQ(transfers->state(attachment), before) << attachment.id();
    }
    EXPECT_TRUE(source->calls.empty());

    transfers->setState(AttachmentChipState::failed(AttachmentFailure::Case::notFound), report);
    transfers->retry(report, thread);
    // Checked before pumping: retry clears the failure at once, but the fetch starts only when the
    // executor runs.
    EXPECT_EQ(transfers->state(report), AttachmentChipState::remote());
    main.runUntilIdle();
    ASSERT_EQ(source->calls.size(), 1u);
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(0));
    source->calls[0].answer->resume(makeFile("report.pdf"));
    main.runUntilIdle();
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloaded());
}

TEST_F(AttachmentTransfersTest, ProgressOnlyRisesAndIsAppliedOnTheMainExecutor) {
    startDownload(report);
    ASSERT_EQ(source->calls.size(), 1u);
    const auto progress = source->calls[0].progress;
    // 0.3 is shown as it is, 0.2 is lower and leaves 0.3 standing, and 1.4 is capped at 1.0.
    const struct {
        double reported;
        double shown;
    } steps[] = {{0.3, 0.3}, {0.2, 0.3}, {1.4, 1.0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.reported);
        // Reports from another thread; joining first ensures the report has been made before the
        // executor is pumped.
        std::thread reporter([&progress, &step] { progress(step.reported); });
        reporter.join();
        main.runUntilIdle();
        EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(step.shown));
    }
    std::thread late([&progress] { progress(0.6); });
    late.join();
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(1.0));  // not yet carried over

    source->calls[0].answer->resume(makeFile("report.pdf"));
    main.runUntilIdle();
    // A report that arrives after the fetch has ended must not turn the chip back to downloading.
    progress(0.9);
    main.runUntilIdle();
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloaded());
}

TEST_F(AttachmentTransfersTest, FetchEndingAfterTheModelIsGoneChangesNothing) {
    // A retry's fetch holds the model only weakly, as every task the model starts does.
    transfers->setState(AttachmentChipState::failed(AttachmentFailure::Case::failed), report);
    // Uses retry because startDownload's coroutine holds a shared pointer, which would keep the
    // model alive past the reset below.
    transfers->retry(report, thread);
    main.runUntilIdle();
    ASSERT_EQ(source->calls.size(), 1u);
    const auto progress = source->calls[0].progress;
    std::weak_ptr<AttachmentTransfers> gone = transfers;
    // Drops the last owner while the source still holds the open fetch, so the progress report and
    // the answer below both arrive with no model left.
    transfers.reset();
    EXPECT_TRUE(gone.expired());
    progress(0.5);
    source->calls[0].answer->resume(makeFile("report.pdf"));
    EXPECT_NO_THROW(main.runUntilIdle());
}

TEST_F(AttachmentTransfersTest, ForcedStatesAndSaveMarksNotifyOnlyOnChange) {
    int changes = 0;
    const auto subscription = transfers->observe([&changes] { ++changes; });

    transfers->setState(AttachmentChipState::downloading(0.5), report);
    // Setting an equal state again must not notify, so the count stays at 1.
    transfers->setState(AttachmentChipState::downloading(0.5), report);
    EXPECT_EQ(transfers->state(report), AttachmentChipState::downloading(0.5));
    EXPECT_EQ(changes, 1);
    AttachmentSummary here = report;
    here.isDownloaded = true;
    // `here` has the same id as `report`. Setting remote gives up the forced progress, and the
    // state then follows the summary's isDownloaded.
    transfers->setState(AttachmentChipState::remote(), here);
    EXPECT_EQ(transfers->state(here), AttachmentChipState::downloaded());
    EXPECT_EQ(changes, 2);

    // Focus and preview are each set twice but change once, taking the count from 2 to 4.
    transfers->setFocused("m1/a1");
    transfers->setFocused("m1/a1");
    transfers->setPreview(AttachmentPreview{"m1/a1", "/tmp/report.pdf"});
    transfers->setPreview(AttachmentPreview{"m1/a1", "/tmp/report.pdf"});
    EXPECT_EQ(changes, 4);

    using Marks = std::set<std::string>;
    // A message is in at most one of the two sets: each call replaces its earlier mark. The first
    // four calls each change something, so the count goes from 4 to 8; the repeated clearing at
    // the end adds nothing.
    transfers->markSaving("m1", true, false);
    transfers->markSaving("m1", false, true);
    EXPECT_EQ(transfers->savedMessages(), Marks{"m1"});
    transfers->markSaving("m1", true, false);
    EXPECT_EQ(transfers->savingMessages(), Marks{"m1"});
    EXPECT_EQ(transfers->savedMessages(), Marks{});
    transfers->markSaving("m1", false, false);
    EXPECT_EQ(transfers->savingMessages(), Marks{});
    EXPECT_EQ(transfers->savedMessages(), Marks{});
    EXPECT_EQ(changes, 8);
    transfers->markSaving("m1", false, false);
    EXPECT_EQ(changes, 8);
}

// States compare their progress as doubles, and NaN is unequal even to itself.
TEST(AttachmentChipState, ProgressThatIsNotANumberEqualsNothing) {
    EXPECT_NE(AttachmentChipState::downloading(std::nan("")), AttachmentChipState::downloading(std::nan("")));
    EXPECT_EQ(AttachmentChipState::downloading(0.5), AttachmentChipState::downloading(0.5));
    EXPECT_NE(AttachmentChipState::failed(AttachmentFailure::Case::offline),
              AttachmentChipState::failed(AttachmentFailure::Case::failed));
    EXPECT_FALSE(AttachmentChipState::downloaded().isDownloading());
}

}  // namespace
}  // namespace velmo
