/*
 * Checks that archiving a thread takes its row out of the list, that undo returns it to the same
 * row, and that a provider's refusal brings it back with a failure heading. Each test calls
 * `startModel`, which puts a source over the fixture's database and a model over that source, both
 * on one hand-driven executor and one frozen clock. Work posted to that executor runs only while a
 * test drives it, so the expectations about moved rows come after a `runUntil`.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kTriageStoreNow = 1'793'534'400'000;

// Gmail as it refuses every change for good.
class RefusingProvider final : public MailActionProvider {
public:
    // Without a `co_await` or `co_return` these bodies are no coroutines: the exception leaves the
    // call itself, before there is an awaitable to wait on.
    asio::awaitable<void> perform(MailAction, std::string, ActionContext) override { throw ActionFailure::permanent(); }
    asio::awaitable<void> sendRaw(std::string) override { throw ActionFailure::permanent(); }
    asio::awaitable<SentMail> send(RawMail) override { throw ActionFailure::permanent(); }
};

// Triage from the inbox model through the store source into the database and back as snapshots.
class TriageStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        write([](Connection& db) {
            // The recursion yields 0, 1 and 2, so t0 is dated now, t1 one minute earlier and t2
            // two. That puts t1 between two neighbours by date, where a wrong place after undo
            // would show. All three are already read, so opening one starts no mark-read action.
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 3) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 0, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":now", kTriageStoreNow}});
        });
    }
    // The source carries actions to `provider` when one is given, right after a short undo window.
    void startModel(std::shared_ptr<MailActionProvider> provider = nullptr) {
        const WallTime now{std::chrono::milliseconds(kTriageStoreNow)};
        StoreInboxSource::Options options;
        options.executor = main.executor();
        options.clock = [now] { return now; };
        // Without a provider the source gets no transport, and the archive and its undo are played
        // out against the local database alone.
        if (provider) {
            options.transport = MailActionTransport{
                .provider = [provider](const std::string&) { return provider; },
                .retry = ActionRetryPolicy::standard()};
            options.tracksActions = true;
            options.undoWindow = 200ms;
        }
        source = StoreInboxSource::make(store, std::move(options));
        model = InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .clock = [now] { return now; },
            .mainExecutor = main.executor(),
        });
        model->start();
        // The first snapshot arrives through the executor; until all three threads are laid out,
        // `rowOf` could miss one.
        ASSERT_TRUE(main.runUntil([this] { return model->layout->threadCount() == 3; }, 20s));
    }
    void TearDown() override {
        // The model goes first, so answers still under way find it gone. The executor then runs
        // out the queued work while it and the database still exist.
        model.reset();
        source.reset();
        main.runUntilNoWork();
    }
    [[nodiscard]] std::optional<ThreadListLayout::Row> rowOf(const std::string& id) const {
        const auto& layout = model->layout.get();
        // Rows that show no thread, such as headers, are passed over. The thread id alone is
        // enough to match because the fixture has a single account.
        for (ThreadListLayout::Row row = 0; row < layout.count(); ++row) {
            if (const auto shown = layout.thread(row); shown && shown->id.threadID == id) return row;
        }
        return std::nullopt;
    }

    ManualMainExecutor main;
    std::shared_ptr<StoreInboxSource> source;
    std::shared_ptr<InboxModel> model;
};

TEST_F(TriageStoreTest, AnArchivedRowDepartsInOneStepAndUndoBringsItBackInPlace) {
    startModel();
    const auto row = rowOf("t1");
    ASSERT_TRUE(row);
    model->selectedRow.set(row);
    model->triage(ThreadAction::archive());
    // The action's receipt and the snapshot without the row arrive separately, so the wait asks
    // for the notice and for the departed rows recorded in it.
    ASSERT_TRUE(main.runUntil(
        [this] { return model->undoNotice.get() && !model->undoNotice.get()->departedRows.empty(); }, 20s));
    EXPECT_EQ(model->undoNotice.get()->title, "Archived");
    ASSERT_TRUE(model->listChange.get());
    // The change names exactly the row t1 held before the archive, which shows that the recorded
    // departure was matched to the snapshot.
    EXPECT_EQ(model->listChange.get()->removed, ThreadListLayout::RowSet{*row});
    EXPECT_EQ(model->listChange.get()->action, ThreadAction::archive());
    EXPECT_FALSE(rowOf("t1"));

    model->undo();
    // The row's return and the redo offer are separate results too, so both are awaited before the
    // place is compared.
    ASSERT_TRUE(main.runUntil([this] { return rowOf("t1") && model->redoable.get(); }, 20s));
    EXPECT_EQ(rowOf("t1"), row);
    ASSERT_TRUE(model->listChange.get());
    EXPECT_EQ(model->listChange.get()->inserted, ThreadListLayout::RowSet{*row});
    EXPECT_EQ(model->selectedRow.get(), row);
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
}

TEST_F(TriageStoreTest, AnArchiveTheServerRefusesComesBackWithTheFailureHeading) {
    startModel(std::make_shared<RefusingProvider>());
    model->selectedRow.set(rowOf("t1"));
    model->triage(ThreadAction::archive());
    // The row has to be seen gone first: the archive shows locally while the 200 ms undo window
    // still holds the provider back.
    ASSERT_TRUE(main.runUntil([this] { return !rowOf("t1"); }, 20s));

    ASSERT_TRUE(main.runUntil([this] { return rowOf("t1") && model->failureTitle(); }, 20s));
    EXPECT_EQ(model->failureTitle(), "Couldn’t archive");
    EXPECT_EQ(model->failureDetail(), "The mail server didn’t accept it. The thread is back as it was.");
    // The failed thread's undo offer is withdrawn.
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
}

}  // namespace
}  // namespace velmo
