/*
 * Checks when an observable value tells its subscribers and when it stops. Handlers only count or
 * record, so each test drives writes through `set` or `edit` and then compares counters. The
 * returned subscriptions are held in variables because observing lasts only as long as they do.
 */
#include "ui/observation/observable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

// Values without equality, like a layout, can only announce every write.
struct Unequal {
    int rows = 0;
};

TEST(Observable, TellsSubscribersOnlyOfChangesUnlessItAlwaysAnnounces) {
    Observable<std::string> gated{"a"};
    Observable<Unequal, Announce::always> always;
    int gatedTold = 0;
    int alwaysTold = 0;
    auto gatedSubscription = gated.subscribe([&gatedTold] { ++gatedTold; });
    auto alwaysSubscription = always.subscribe([&alwaysTold] { ++alwaysTold; });

    gated.set("a");
    always.set(Unequal{});
    EXPECT_EQ(gatedTold, 0);
    EXPECT_EQ(alwaysTold, 1);

    gated.set("b");
    EXPECT_EQ(gatedTold, 1);
    EXPECT_EQ(gated.get(), "b");
}

TEST(Observable, AnInPlaceEditAlwaysAnnounces) {
    Observable<std::optional<std::string>> text{"same"};
    int told = 0;
    auto subscription = text.subscribe([&told] { ++told; });
    text.edit([](std::optional<std::string>& value) { *value = "same"; });
    EXPECT_EQ(told, 1);
}

TEST(Observable, TheFollowUpRunsAfterEveryStoreBeforeTheObserversHear) {
    Observable<int> count{1};
    std::vector<std::string> events;
    // The handler receives the old value and reads the new one through `get`, so the store must be
    // complete before it runs.
    count.setFollowUp([&events, &count](const int& old) {
        events.push_back("follow-up " + std::to_string(old) + "->" + std::to_string(count.get()));
    });
    auto subscription = count.subscribe([&events] { events.emplace_back("told"); });

    // An equal write still runs the follow-up, giving "1->1", but no "told" comes after it.
    count.set(1);
    count.set(2);
    count.edit([](int& value) { value += 1; });
    EXPECT_EQ(events, (std::vector<std::string>{"follow-up 1->1", "follow-up 1->2", "told", "follow-up 2->3", "told"}));
}

TEST(Observable, ObservationEndsWithItsSubscription) {
    Observable<int> count;
    int first = 0;
    int second = 0;
    Subscription kept;
    {
        auto dropped = count.subscribe([&first] { ++first; });
        // Moving the subscription into the outer `kept` lets it survive the block, while `dropped`
        // ends there; the second write therefore reaches only `second`.
        kept = count.subscribe([&second] { ++second; });
        count.set(1);
    }
    count.set(2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // An observer that ends another's observation while being told keeps that one from hearing.
    Subscription later;
    // Subscribed before `later`, so it is told first and can cancel before the other's turn comes.
    auto canceller = count.subscribe([&later] { later.cancel(); });
    int laterTold = 0;
    later = count.subscribe([&laterTold] { ++laterTold; });
    count.set(3);
    EXPECT_EQ(laterTold, 0);

    // A subscription may outlive its property.
    auto outliving = std::make_unique<Observable<int>>();
    auto orphan = outliving->subscribe([] {});
    outliving.reset();
    orphan.cancel();
}

}  // namespace
}  // namespace velmo
