/*
 * Runs the notification engine against a real store file, with a scripted presenter and a virtual
 * clock, to show that a committed thread leads to a single post after the settle time. The test
 * blocks until each commit is done, and the engine advances only when the test turns the main
 * executor. Work that crosses over from the store takes real time, so it is awaited with runUntil
 * and a limit; the settle time passes only through clock.advance().
 */
#include "core/notifications/store_notification_reading.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/thread_action_performing.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Buttons are not pressed here.
class UnusedThreadActions final : public ThreadActionPerforming {
public:
    // Throwing turns an unexpected button action into an error instead of a silent success.
    asio::awaitable<void> archive(ThreadRef) override { throw std::logic_error("no archive was asked for"); }
    asio::awaitable<void> markRead(ThreadRef) override { throw std::logic_error("no mark read was asked for"); }
};

// Flattens the posts of all applies in order and skips other operations. A thread posted twice
// appears twice, which the last check relies on.
std::vector<std::string> postedSoFar(const ScriptedNotificationPresenter& presenter) {
    std::vector<std::string> identifiers;
    for (const auto& operations : presenter.applied()) {
        for (const NotificationOperation& operation : operations) {
            if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) {
                identifiers.push_back(post->post.identifier);
            }
        }
    }
    return identifiers;
}

TEST(StoreNotificationReading, AMustSeeThreadCommittedToTheStoreIsPostedOnceTheSettleTimeLater) {
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 4};
    Store store(directory.file("mail.sqlite").string(), runtime);
    const auto commit = [&](auto work) { blockOn(runtime.workers(), store.write(std::move(work))); };
    commit([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a', 'ann@example.com', 'idle')");
    });

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    const std::int64_t start = Timestamp::fromDate(clock.now()).milliseconds;
    NotificationState state;
    // The floor lies one hour before the start and the thread below is dated one minute before it,
    // so the thread is 59 minutes past the floor.
    state.ledger.floors["a"] = Timestamp{start - 3'600'000};
    auto presenter = std::make_shared<ScriptedNotificationPresenter>();
    NotificationEngine engine(main.executor(),
                              {.mail = std::make_shared<StoreNotificationReading>(store),
                               .presenter = presenter,
                               .storage = std::make_shared<InMemoryNotificationStorage>(NotificationSettings{}, state),
                               .actions = std::make_shared<UnusedThreadActions>(),
                               .spaces = std::make_shared<ThreadSpaceResolver>(),
                               .clock = clock.clock(),
                               .sleep = clock.sleep()});
    Task loop = Task::spawn(main.executor(), [&engine] { return engine.run(); });
    // The badge is the first pass's last call to the presenter; the loop observes the store in
    // the same turn, before it waits.
    ASSERT_TRUE(main.runUntil([&] { return presenter->badge().has_value(); }, 10s));
    EXPECT_TRUE(postedSoFar(*presenter).empty());

    commit([&](Connection& db) {
        MailRecords::insert(db, MailThread::withParticipants("a", "t1", "Lunch", "Are you free on Friday?",
                                                             {{.name = "Cleo", .email = "cleo@example.org"}},
                                                             Timestamp{start - 60'000}, 1, true, true, Stack::mustSee,
                                                             false, "h"));
    });
    // The clock may move only once the engine is asleep, so that the 249 ms and the 1 ms both fall
    // within its wait.
    ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() == 1; }, 10s));
    // This stops just short of the settle time; the further 1 ms makes up 250 ms, which pins the
    // boundary to the millisecond.
    clock.advance(249ms);
    main.runUntilIdle();
    EXPECT_TRUE(postedSoFar(*presenter).empty());
    clock.advance(1ms);
    ASSERT_TRUE(main.runUntil([&] { return !postedSoFar(*presenter).empty(); }, 10s));
    EXPECT_EQ(presenter->badge(), 1);

    // Another ten seconds give a repeated post time to show up.
    clock.advance(10s);
    main.runUntilIdle();
    EXPECT_EQ(postedSoFar(*presenter), std::vector<std::string>{"thread/a/t1"});
    // The loop holds a reference to the engine, so it is cancelled and drained before the locals
    // are destroyed.
    loop.cancel();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
