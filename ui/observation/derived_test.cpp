/*
 * Checks when a derived value computes and when it tells its observers, using counters raised
 * inside the computation and the observer.
 */
#include "ui/observation/derived.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmo {
namespace {

TEST(Derived, ComputesFromEachSourceAndTellsOnlyWhenTheResultChanges) {
    Observable<int> unread{0};
    Observable<std::string> name{"Inbox"};
    const Derived<std::string> title([&] { return name.get() + (unread.get() > 0 ? " (new)" : ""); }, unread, name);
    int told = 0;
    const auto subscription = title.subscribe([&told] { ++told; });
    EXPECT_EQ(title.get(), "Inbox");

    unread.set(3);
    EXPECT_EQ(title.get(), "Inbox (new)");
    name.set("Work");
    EXPECT_EQ(title.get(), "Work (new)");
    // One for each changed title, "Inbox (new)" and then "Work (new)"; the first value was there
    // before the subscription.
    EXPECT_EQ(told, 2);
    // A source moved, the result did not: nothing is told.
    unread.set(5);
    EXPECT_EQ(told, 2);
}

TEST(Derived, StopsFollowingItsSourcesWhenItGoes) {
    Observable<int> count{1};
    int computed = 0;
    auto doubled = std::make_unique<Derived<int>>(
        [&] {
            ++computed;
            return count.get() * 2;
        },
        count);
    count.set(2);
    EXPECT_EQ(doubled->get(), 4);
    doubled.reset();
    // The count is taken after the reset, so any later computation would come from a subscription
    // that outlived the value.
    const int before = computed;
    count.set(3);
    EXPECT_EQ(computed, before);
}

}  // namespace
}  // namespace velmo
