#include "ui/inbox/inbox_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "tools/test-main/test_size.hpp"
#include "ui/sources/store_inbox_fixture.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kInboxStoreNow = 1'793'534'400'000;

class InboxModelStoreTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0)");
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 3) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, 1, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":now", kInboxStoreNow}});
        });
    }
    // A store source over the fixture's database and an inbox model over it, both at `now`.
    void makeModel(WallTime now) {
        StoreInboxSource::Options sourceOptions;
        sourceOptions.executor = main.executor();
        sourceOptions.clock = [now] { return now; };
        source = StoreInboxSource::make(store, std::move(sourceOptions));
        model = InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .clock = [now] { return now; },
            .mainExecutor = main.executor(),
        });
    }
    // Store reads hand their answers back to the executor, which must see them through.
    void TearDown() override {
        model.reset();
        source.reset();
        main.runUntilNoWork();
    }

    ManualMainExecutor main;
    std::shared_ptr<StoreInboxSource> source;
    std::shared_ptr<InboxModel> model;
};

TEST_F(InboxModelStoreTest, TheFirstSnapshotsOfTheStoreReachTheModel) {
    const WallTime now{std::chrono::milliseconds(kInboxStoreNow)};
    makeModel(now);
    // With no actions and no space editing given, the store source serves both.
    EXPECT_EQ(model->actions.get(), static_cast<ThreadActions*>(source.get()));
    EXPECT_EQ(model->spaceEditing.get(), static_cast<SpaceEditing*>(source.get()));

    model->start();
    ASSERT_TRUE(main.runUntil([this] { return model->hasSidebar.get() && model->phase.get().has_value(); },
                              std::chrono::seconds(20)));
    EXPECT_EQ(model->sidebar->spaces.at(0).name, "Work");
    EXPECT_EQ(model->sidebar->stackCounts.at(StackKind::mustSee), 3);
    EXPECT_EQ(model->spaceNames, (InboxModel::Names{{"s1", "Work"}}));
    EXPECT_EQ(model->accountLabels, (InboxModel::Names{{"a", "example"}}));
    ASSERT_EQ(model->sections->size(), 1u);
    EXPECT_EQ(model->sections->at(0).threads.count(), 3);
    EXPECT_EQ(model->sections->at(0).threads[0].subject, "Subject 0");
    // The account's older mail has not been stored yet.
    EXPECT_EQ(model->phase.get(), ListPhase::ready(true));
}

TEST_F(InboxModelStoreTest, RevealsAThreadFarDownItsSectionThroughTheStore) {
    write([](Connection& db) {
        db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                   "is_unread, in_inbox, stack, has_attachment) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 400) "
                   "SELECT 'a', 'old' || i, 'Older ' || i, '', '[]', :now - (i + 10) * 60000, 1, 0, 1, 'mustSee', 0 "
                   "FROM n",
                   {{":now", kInboxStoreNow}});
    });
    makeModel(WallTime{std::chrono::milliseconds(kInboxStoreNow)});
    const ThreadID far{"a", "old350"};  // row 353 of its section, past every page read with the list
    model->pendingReveal.set(far);
    model->start();
    ASSERT_TRUE(main.runUntil([this] { return model->openThread.get().has_value(); }, std::chrono::seconds(20)));

    EXPECT_EQ(model->openThread.get()->id, far);
    EXPECT_EQ(model->openThread.get()->subject, "Older 350");
    ASSERT_TRUE(model->selectedRow.get());
    EXPECT_EQ(model->layout->thread(*model->selectedRow.get())->id, far);
    EXPECT_EQ(model->pendingReveal.get(), std::nullopt);
}

// The generated mailbox of the fixture runs, through the store source into the model's sections
// and rows; it starts without the three threads of the other tests.
class InboxModelFixtureStoreTest : public InboxModelStoreTest {
protected:
    void SetUp() override {}
};

TEST_F(InboxModelFixtureStoreTest, TheGeneratedInboxFillsTheSectionsAndTheLayout) {
    const WallTime now{std::chrono::milliseconds(kInboxStoreNow)};
    const std::int64_t threads = bySize<std::int64_t>(100'000, 2'000);
    ASSERT_TRUE(blockOn(AsyncRuntime::shared().workers(), StoreInboxFixture::generate(store, threads, 1, now, 0)));
    makeModel(now);
    model->opensThreadAt.set(0);
    model->start();
    ASSERT_TRUE(main.runUntil([this] { return model->hasSidebar.get() && model->layout->threadCount() > 0; },
                              std::chrono::seconds(120)));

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
