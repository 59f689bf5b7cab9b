/*
 * Drives an inbox model over a store-backed source and a test database, so what is checked has
 * passed through SQL, the source's snapshots and the model's sections and layout. A test writes
 * rows, builds source and model with makeModel, starts the model, then pumps the manual main
 * executor until a condition holds. Model and source share that executor and a clock fixed at one
 * moment, so ages and orders come out the same on each run. Later fixtures add triage with a mail
 * provider that refuses, and a large generated mailbox in place of the three seeded threads.
 */
#include "ui/inbox/inbox_model.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "tools/test-main/test_size.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/synthetic_mailbox_seed.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kInboxStoreNow = 1'793'534'400'000;

// Seeds one account, one space and three threads, and owns the executor, source and model that the
// tests share. No model exists until a test calls makeModel, which leaves room to write more rows
// or set source options first.
class InboxModelStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0)");
            // The recursion counts i from 0 while i + 1 < 3, giving t0, t1 and t2 dated 0, 1 and 2
            // minutes before now. t0 is therefore the newest, and all three fall in the same
            // stack.
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 3) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 1, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":now", kInboxStoreNow}});
        });
    }
    // A store source over the fixture's database and an inbox model over it, both at `now`.
    void makeModel(WallTime now, StoreInboxSource::Options sourceOptions = {}) {
        // Executor and clock are set here over whatever the caller passed, so source and model
        // cannot run on different executors or disagree about the time.
        sourceOptions.executor = main.executor();
        sourceOptions.clock = [now] { return now; };
        source = StoreInboxSource::make(store, std::move(sourceOptions));
        model = inboxModelAt(source, now, main.executor());
    }
    // Mail the sync stores while a search is open, one commit a message as a delta pass writes it.
    void storeSearchable(const std::string& id, const std::string& subject, std::int64_t date) {
        write([&](Connection& db) {
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "VALUES ('a', :id, :subject, '', '[]', :date, 1, 1, 1, 'mustSee', 0)",
                       {{":id", id}, {":subject", subject}, {":date", date}});
            db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) "
                       "VALUES ('a', :m, :id, :date, 'loaded')",
                       {{":m", id + "-m"}, {":id", id}, {":date", date}});
            // The row id is read before this insert runs, so it is that of the message row just
            // added, which ties the index entry to its message. Another insert placed between the
            // two would break that link.
            db.execute("INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) "
                       "VALUES (:rowid, :subject, '', '', 'a', :id, :m)",
                       {{":rowid", db.lastInsertRowid()}, {":subject", subject}, {":id", id}, {":m", id + "-m"}});
        });
    }
    // Store reads hand their answers back to the executor, which must see them through.
    void TearDown() override {
        // The model goes before the source it reads from. The executor is then run dry, so reads
        // still under way can finish while the fixture's members exist.
        model.reset();
        source.reset();
        main.runUntilNoWork();
    }

    // Declared ahead of the source and the model, and so destroyed after them, because both are
    // given its executor.
    ManualMainExecutor main;
    std::shared_ptr<StoreInboxSource> source;
    std::shared_ptr<InboxModel> model;
};

TEST_F(InboxModelStoreTest, TheFirstSnapshotsOfTheStoreReachTheModel) {
    const WallTime now{std::chrono::milliseconds(kInboxStoreNow)};
    makeModel(now);
    // With no actions and no space editing given, the store source serves both.
    EXPECT_EQ(model->triageModel.actions.get(), static_cast<ThreadActions*>(source.get()));
    // The cast yields the address of the SpaceEditing part of the source, which with several bases
    // can differ from the address of the object itself.
    EXPECT_EQ(model->triageModel.spaceEditing.get(), static_cast<SpaceEditing*>(source.get()));

    model->start();
    // Sidebar and list arrive on separate streams in no set order, so the wait asks for both
    // before anything is read.
    ASSERT_TRUE(main.runUntil([this] { return model->hasSidebar.get() && model->phase.get().has_value(); },
                              std::chrono::seconds(20)));
    EXPECT_EQ(model->sidebar->spaces.at(0).name, "Work");
    EXPECT_EQ(model->sidebar->stackCounts.at(StackKind::mustSee), 3);
    EXPECT_EQ(model->spaceNames, (InboxModel::Names{{"s1", "Work"}}));
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "example"}}));
    ASSERT_EQ(model->sections->size(), 1u);
    EXPECT_EQ(model->sections->at(0).threads.count(), 3);
    // The newest thread leads its section: t0 is dated at now itself, t1 a minute earlier.
    EXPECT_EQ(model->sections->at(0).threads[0].subject, "Subject 0");
    // The account's older mail has not been stored yet.
    EXPECT_EQ(model->phase.get(), ListPhase::ready(true));
}

TEST_F(InboxModelStoreTest, RevealsAThreadFarDownItsSectionThroughTheStore) {
    write([](Connection& db) {
        // These 400 threads are dated from 10 minutes before now backwards, so they sort after t0
        // to t2 in the same stack. old350 thus has 3 + 350 = 353 threads ahead of it.
        db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                   "is_unread, in_inbox, stack, has_attachment) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 400) "
                   "SELECT 'a', 'old' || i, 'Older ' || i, '', '[]', :now - (i + 10) * 60000, 1, 0, 1, 'mustSee', 0 "
                   "FROM n",
                   {{":now", kInboxStoreNow}});
    });
    makeModel(WallTime{std::chrono::milliseconds(kInboxStoreNow)});
    const ThreadID far{"a", "old350"};  // row 353 of its section, past every page read with the list
    // Set before the start, so the reveal is already waiting when the first list arrives.
    model->pendingReveal.set(far);
    model->start();
    ASSERT_TRUE(main.runUntil([this] { return model->openThread.get().has_value(); }, std::chrono::seconds(20)));

    EXPECT_EQ(model->openThread.get()->id, far);
    EXPECT_EQ(model->openThread.get()->subject, "Older 350");
    ASSERT_TRUE(model->selectedRow.get());
    // The selection is a row of the whole layout, which holds rows other than threads, so it is
    // checked through the thread found there and not against 353.
    EXPECT_EQ(model->layout->thread(*model->selectedRow.get())->id, far);
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
}

TEST_F(InboxModelStoreTest, MailSyncedUnderAnOpenSearchRedrawsTheResultsOnceAFrameBehindTheKeystroke) {
    storeSearchable("i0", "Invoice for May", kInboxStoreNow - 3'600'000);
    makeModel(WallTime{std::chrono::milliseconds(kInboxStoreNow)});
    std::vector<std::function<void()>> frames;
    // Replaces the wait for a painted frame with a queue, so work put off to the next frame runs
    // only when the test calls paintFrame.
    model->afterListFrame = [&frames](std::function<void()> work) { frames.push_back(std::move(work)); };
    const auto paintFrame = [&frames] {
        // The queue is emptied before its work runs, so work that queues more neither disturbs
        // this loop nor runs in the same frame.
        for (auto& work : std::exchange(frames, {})) work();
    };
    model->start();
    // Three seeded threads and i0 make four; the search below then narrows them to i0 alone.
    ASSERT_TRUE(main.runUntil([this] { return model->layout->threadCount() == 4; }, 20s));
    model->search.openSearch("invoice");
    ASSERT_TRUE(main.runUntil([this] { return model->layout->threadCount() == 1; }, 20s));

    int rebuilds = 0;
    // Counting begins once the search shows its one result, so the rebuilds of the start and of
    // the keystroke are left out.
    const Subscription counting = model->layout.subscribe([&rebuilds] { ++rebuilds; });
    // Each commit's answer is seen by the model (shown, or held for the frame) before the next.
    const auto answered = [this](int results) {
        // A held list is looked at first, since the layout keeps showing the old count for as long
        // as one is held.
        if (model->heldList) return model->heldList->sections.at(0).threads.count() == results;
        return model->layout->threadCount() == results;
    };
    for (int n = 1; n <= 3; ++n) {
        storeSearchable("i" + std::to_string(n), "Invoice " + std::to_string(n), kInboxStoreNow - n * 60'000);
        // Waiting for each commit's answer keeps the three apart; written in one go they might be
        // answered together and prove less. After commit n the results are i0 and n more, so the
        // third gives 4.
        ASSERT_TRUE(main.runUntil([&] { return answered(1 + n); }, 20s)) << "commit " << n;
    }
    EXPECT_EQ(rebuilds, 0) << "a synced answer redrew the results before the frame";
    paintFrame();
    // Three answers cost one rebuild, and the count of 4 shows that the last of them was drawn.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(model->layout->threadCount(), 4);

    // A keystroke's answer is shown at once, and a synced answer held for the old text is dropped.
    storeSearchable("i4", "Invoice 4", kInboxStoreNow - 30'000);
    // The answer must be held before the text changes, or there would be nothing for the keystroke
    // to drop.
    ASSERT_TRUE(main.runUntil([&] { return model->heldList.has_value(); }, 20s));
    model->search.setSearchText("invoice 2");
    ASSERT_TRUE(main.runUntil([this] { return model->layout->threadCount() == 1; }, 20s));
    EXPECT_FALSE(model->heldList.has_value());
    // Work queued for the dropped list may still run with this frame; it must not bring the old
    // results back over i2, the only match for the new text.
    paintFrame();
    EXPECT_EQ(model->sections->at(0).threads[0].id.threadID, "i2");
}

// Gmail as it refuses every change for good, once the test lets it answer: until then a change
// waits at the server, so the list shows it made before it shows it undone.
class RefusingProvider final : public MailActionProvider {
public:
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override {
        // The timer runs on the coroutine's own executor, so the wait gives way to other work
        // there and does not block a thread.
        asio::steady_timer poll(co_await asio::this_coro::executor);
        while (!answers) {
            poll.expires_after(5ms);
            co_await poll.async_wait(asio::use_awaitable);
        }
        throw ActionFailure::permanent();
    }
    // With no co_await or co_return in its body this is a plain function: it throws at the call
    // itself, before there is an awaitable to wait on.
    asio::awaitable<void> sendRaw(std::string) override { throw ActionFailure::permanent(); }
    asio::awaitable<SentMail> send(RawMail) override { throw ActionFailure::permanent(); }

    // Atomic because the test sets it while a change may be polling it on another thread.
    std::atomic<bool> answers{false};
};

// Triage from the model through the store source into the database and back as snapshots.
class InboxModelStoreTriageTest : public InboxModelStoreTest {
protected:
    // The source carries actions to `provider` when one is given, right after a short undo window.
    void startModel(std::shared_ptr<MailActionProvider> provider = nullptr) {
        StoreInboxSource::Options options;
        if (provider) {
            options.transport = MailActionTransport{
                .provider = [provider](const std::string&) { return provider; },
                .retry = ActionRetryPolicy::standard()};
            options.tracksActions = true;
            options.undoWindow = 200ms;
        }
        makeModel(WallTime{std::chrono::milliseconds(kInboxStoreNow)}, std::move(options));
        model->start();
        ASSERT_TRUE(main.runUntil([this] { return model->layout->threadCount() == 3; }, 20s));
    }
    // Scans the layout from the top, passing over rows that hold no thread. An empty result means
    // the thread is not shown, which the tests use to see it leave. The row holds only for the
    // current layout, so it is looked up again after each change.
    [[nodiscard]] std::optional<ThreadListLayout::Row> rowOf(const std::string& id) const {
        const auto& layout = model->layout.get();
        for (ThreadListLayout::Row row = 0; row < layout.count(); ++row) {
            if (const auto shown = layout.thread(row); shown && shown->id.threadID == id) return row;
        }
        return std::nullopt;
    }
};

TEST_F(InboxModelStoreTriageTest, AnArchivedRowDepartsInOneStepAndUndoBringsItBackInPlace) {
    startModel();
    const auto row = rowOf("t1");
    ASSERT_TRUE(row);
    model->selectedRow.set(row);
    model->triageModel.triage(ThreadAction::archive());
    // The notice alone does not show that the list has changed, so the wait also asks for the rows
    // that departed.
    ASSERT_TRUE(main.runUntil(
        [this] { return model->triageModel.undoNotice.get() && !model->triageModel.undoNotice.get()->departedRows.empty(); }, 20s));
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Archived");
    ASSERT_TRUE(model->triageModel.listChange.get());
    EXPECT_EQ(model->triageModel.listChange.get()->removed, ThreadListLayout::RowSet{*row});
    EXPECT_EQ(model->triageModel.listChange.get()->action, ThreadAction::archive());
    EXPECT_FALSE(rowOf("t1"));

    model->triageModel.undo();
    ASSERT_TRUE(main.runUntil([this] { return rowOf("t1") && model->triageModel.redoable.get(); }, 20s));
    // Compared with the row taken before the archive: t1 must return to its old place between t0
    // and t2, not merely reappear.
    EXPECT_EQ(rowOf("t1"), row);
    ASSERT_TRUE(model->triageModel.listChange.get());
    EXPECT_EQ(model->triageModel.listChange.get()->inserted, ThreadListLayout::RowSet{*row});
    EXPECT_EQ(model->selectedRow.get(), row);
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
}

TEST_F(InboxModelStoreTriageTest, AnArchiveTheServerRefusesComesBackWithTheFailureHeading) {
    const auto server = std::make_shared<RefusingProvider>();
    startModel(server);
    model->selectedRow.set(rowOf("t1"));
    model->triageModel.triage(ThreadAction::archive());
    // The server may answer only after the row is seen to go. Refused sooner, the archive could be
    // undone before the list had shown it.
    ASSERT_TRUE(main.runUntil([this] { return !rowOf("t1"); }, 20s));
    server->answers = true;

    ASSERT_TRUE(main.runUntil([this] { return rowOf("t1") && model->triageModel.failureTitle(); }, 20s));
    EXPECT_EQ(model->triageModel.failureTitle(), "Couldn’t archive");
    EXPECT_EQ(model->triageModel.failureDetail(), "The mail server didn’t accept it. The thread is back as it was.");
    // The failed thread's undo offer is withdrawn.
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
}

// The generated mailbox of the fixture runs, through the store source into the model's sections
// and rows; it starts without the three threads of the other tests.
class InboxModelFixtureStoreTest : public InboxModelStoreTest {
protected:
    // Left empty so that the seeding above is skipped; the teardown is still inherited.
    void SetUp() override {}
};

TEST_F(InboxModelFixtureStoreTest, TheGeneratedInboxFillsTheSectionsAndTheLayout) {
    const WallTime now{std::chrono::milliseconds(kInboxStoreNow)};
    const std::int64_t threads = bySize<std::int64_t>(100'000, 2'000);
    // Generation runs on the shared workers while the test thread blocks, so the mailbox is
    // complete before the model first reads it.
    ASSERT_TRUE(blockOn(AsyncRuntime::shared().workers(), SyntheticMailboxSeed::generate(store, threads, 1, now, 0)));
    makeModel(now);
    // Asks for the first thread to be opened without a selection by the test; the checks on the
    // selected row and open thread rest on this.
    model->opensThreadAt.set(0);
    model->start();
    ASSERT_TRUE(main.runUntil([this] { return model->hasSidebar.get() && model->layout->threadCount() > 0; },
                              std::chrono::seconds(120)));

    // The layout is compared with the sum over the sections and not with the number generated, so
    // the test does not assume that every generated thread is listed.
    ThreadSlice::Index inSections = 0;
    for (const auto& section : model->sections.get()) inSections += section.threads.count();
    EXPECT_GT(inSections, 0);
    EXPECT_EQ(model->layout->threadCount(), inSections);
    EXPECT_EQ(model->header(0).count, model->sections->front().threads.count());
    // The first thread row was opened and reads as a row.
    ASSERT_TRUE(model->selectedRow.get());
    ASSERT_TRUE(model->openThread.get());
    const auto row = model->rowPresentation(*model->selectedRow.get());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->sender.empty());
    EXPECT_EQ(model->openThread.get()->id, model->layout->thread(*model->selectedRow.get())->id);
}

}  // namespace
}  // namespace velmo
