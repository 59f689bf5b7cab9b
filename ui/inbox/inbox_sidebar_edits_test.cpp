#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/test-main/test_size.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kRaceNow = 1'793'534'400'000;
constexpr auto kRaceStall = 20s;

// What the spaces of a sidebar are, in order: the part a local edit changes.
struct SpaceLook {
    std::string id;
    SpaceTint tint;
    bool operator==(const SpaceLook&) const = default;
};

std::vector<SpaceLook> spaceLooks(const SidebarSnapshot& sidebar) {
    std::vector<SpaceLook> made;
    for (const auto& space : sidebar.spaces) made.push_back({space.id, space.tint});
    return made;
}

std::string describeSpaces(const std::vector<SpaceLook>& spaces) {
    std::string text;
    for (const auto& space : spaces) text += space.id + ":" + std::string(rawValue(space.tint)) + " ";
    return text;
}

// A file-backed store of six spaces and 2,000 inbox threads, the inbox model over the store source,
// and another writer flipping one thread's unread flag every millisecond: sidebar snapshots read
// just before a local edit is stored keep arriving just after it. Every sidebar the model
// publishes is compared with what the user's edits so far make it.
class InboxSidebarEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a', 'ann@example.com', 'idle')");
            for (int n = 0; n < 6; ++n) {
                db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES (:id, :name, 'mail', :order)",
                           {{":id", "s" + std::to_string(n)}, {":name", "Space " + std::to_string(n)}, {":order", n}});
            }
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 2000) "
                       "SELECT 'a', 't' || i, 'Subject ' || i, '', '[]', :now - i * 60000, 1, i % 2, 1, 'mustSee', 0 "
                       "FROM n",
                       {{":now", kRaceNow}});
        }));
        const WallTime now{std::chrono::milliseconds(kRaceNow)};
        source = StoreInboxSource::make(store, {});
        model = inboxModelAt(source, now, main.executor());
        model->start();
        ASSERT_TRUE(main.runUntil([this] { return model->sidebar->spaces.size() == 6; }, kRaceStall));
        expected = spaceLooks(model->sidebar.get());
        watching = model->sidebar.subscribe([this] { check(); });
        otherDevice = std::jthread([this](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
                    db.execute("UPDATE thread SET is_unread = 1 - is_unread WHERE account_id = 'a' AND id = 't0'");
                }));
                // Paces the other writer at a commit a millisecond; nothing waits on it.
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    void TearDown() override {
        otherDevice.request_stop();
        if (otherDevice.joinable()) otherDevice.join();
        watching = Subscription();
        model.reset();
        source.reset();
        main.runUntilNoWork();
    }

    void check() {
        if (!checking) return;
        const auto shown = spaceLooks(model->sidebar.get());
        if (shown == expected) return;
        ++undone;
        if (firstUndone.empty()) firstUndone = "shown " + describeSpaces(shown) + "expected " + describeSpaces(expected);
    }

    [[nodiscard]] std::vector<SpaceLook> stored() {
        return store.readSync([](Connection& db) {
            std::vector<SpaceLook> spaces;
            db.forEachRow("SELECT id, icon_color FROM space ORDER BY sort_order, name, id", {},
                          [&](const Row& row) { spaces.push_back({row.text(0), spaceTint(row.optionalText(1))}); });
            return spaces;
        });
    }

    // The model shows the edits and the store holds them.
    void waitUntilSettled() {
        ASSERT_TRUE(main.runUntil(
            [this] { return spaceLooks(model->sidebar.get()) == expected && stored() == expected; }, kRaceStall))
            << "shown " << describeSpaces(spaceLooks(model->sidebar.get())) << "stored " << describeSpaces(stored());
    }

    TemporaryDirectory folder;
    Store store{folder.file("mail.sqlite").string()};
    ManualMainExecutor main;
    std::shared_ptr<StoreInboxSource> source;
    std::shared_ptr<InboxModel> model;
    std::vector<SpaceLook> expected;
    Subscription watching;
    bool checking = true;
    int undone = 0;
    std::string firstUndone;
    std::jthread otherDevice;
};

TEST_F(InboxSidebarEditsTest, NoSnapshotReadBeforeALocalEditUndoesItOnScreen) {
    constexpr SpaceTint kTints[] = {SpaceTint::rose, SpaceTint::sage, SpaceTint::plum, SpaceTint::none};
    const int rounds = bySize(90, 24);
    for (int round = 0; round < rounds; ++round) {
        switch (round % 3) {
            case 0: {
                std::rotate(expected.begin(), expected.begin() + 1, expected.end());
                std::vector<std::string> order;
                for (const auto& space : expected) order.push_back(space.id);
                model->sidebarItems.setSpaceOrder(order);
                break;
            }
            case 1: {
                auto& space = expected[static_cast<std::size_t>(round) % expected.size()];
                const SpaceTint next = kTints[(round / 3) % std::size(kTints)];
                space.tint = next == space.tint ? SpaceTint::ochre : next;
                model->trays.setTint(space.tint, space.id);
                break;
            }
            default: {
                // Another device adds a space, which the user then removes.
                checking = false;
                const std::string id = "added" + std::to_string(round);
                blockOn(AsyncRuntime::shared().workers(), store.write([id](Connection& db) {
                    db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES (:id, :id, 'mail', 100)",
                               {{":id", id}});
                }));
                expected.push_back({id, SpaceTint::none});
                waitUntilSettled();
                checking = true;
                expected.pop_back();
                model->sidebarItems.removeSpace(id);
                break;
            }
        }
        waitUntilSettled();
    }
    EXPECT_EQ(undone, 0) << firstUndone;
    EXPECT_EQ(stored(), expected);
}

// A source that keeps no edit, as a store whose save failed: once the save has ended, the sidebar
// shows the source's word again, and a snapshot read before it never shows over the edit.
TEST(InboxSidebarEdits, AnEditHoldsOverEarlierSnapshotsAndEndsWithTheReadingAfterItsSave) {
    ManualMainExecutor main;
    const auto source = std::make_shared<ScriptedInboxSource>();
    auto model = inboxModelAt(source, WallTime{std::chrono::milliseconds(kRaceNow)}, main.executor());
    const auto sidebarWith = [](std::int64_t unread) {
        SidebarSnapshot snapshot;
        snapshot.spaces = {{"s1", "Work", Icon::label, SpaceTint::none, unread}};
        return snapshot;
    };
    model->start();
    main.runUntilIdle();
    ASSERT_EQ(source->sidebars.size(), 1u);
    source->sidebars[0].continuation.yield(sidebarWith(1));
    main.runUntilIdle();
    ASSERT_EQ(model->sidebar->spaces.size(), 1u);

    model->trays.setTint(SpaceTint::rose, "s1");
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::rose);
    // Read before the save, delivered after the edit.
    source->sidebars[0].continuation.yield(sidebarWith(2));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::rose);

    // The save has ended and a new reading was asked for; its snapshot is the source's word.
    ASSERT_EQ(source->sidebars.size(), 2u);
    source->sidebars[0].continuation.yield(sidebarWith(3));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::rose);
    source->sidebars[1].continuation.yield(sidebarWith(4));
    main.runUntilIdle();
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::none);
    EXPECT_EQ(model->sidebar->spaces[0].unreadCount, 4);

    model.reset();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
