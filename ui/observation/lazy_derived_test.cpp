#include "ui/observation/lazy_derived.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(LazyDerived, ComputesOnceWhenReadAfterAnyNumberOfChanges) {
    Observable<int> unread{0};
    Observable<std::string> name{"Inbox"};
    const LazyDerived<std::string> title([&] { return name.get() + (unread.get() > 0 ? " (new)" : ""); }, unread, name);
    int told = 0;
    const auto subscription = title.subscribe([&told] { ++told; });
    EXPECT_EQ(title.get(), "Inbox");
    EXPECT_EQ(title.computations(), 1);

    // Two sources move before the read: the observers hear once, the value is computed once.
    unread.set(3);
    name.set("Work");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(title.get(), "Work (new)");
    EXPECT_EQ(title.get(), "Work (new)");
    EXPECT_EQ(title.computations(), 2);
    // After a read the next change is heard again, even one that leaves the result as it was.
    unread.set(5);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(title.get(), "Work (new)");
}

TEST(LazyDerived, FollowsASourceAttachedLaterUntilItsSubscriptionEnds) {
    Observable<int> base{1};
    Observable<int> extra{10};
    const Observable<int>* attached = nullptr;
    LazyDerived<int> sum([&] { return base.get() + (attached ? attached->get() : 0); }, base);
    int told = 0;
    const auto subscription = sum.subscribe([&told] { ++told; });
    EXPECT_EQ(sum.get(), 1);

    attached = &extra;
    auto following = sum.follow(extra);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(sum.get(), 11);
    extra.set(20);
    EXPECT_EQ(sum.get(), 21);

    following.cancel();
    const int heard = told;
    extra.set(30);
    EXPECT_EQ(told, heard);
}

}  // namespace
}  // namespace velmo
