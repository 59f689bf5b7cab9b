/*
 * Checks that intents differing in case, thread or message stay separate as keys of an unordered
 * set.
 */
#include "core/sending/draft_intent.hpp"

#include <gtest/gtest.h>

#include <unordered_set>
#include <vector>

namespace velmo {
namespace {

TEST(DraftIntent, ComparesAndHashesByCaseThreadAndMessage) {
    using I = DraftIntent;
    // The pairs differ in one thing at a time. An absent message and an empty one both appear,
    // because an optional holding "" does not equal nullopt.
    const std::vector<DraftIntent> distinct = {
        {I::New{}},
        {I::Reply{.threadID = "t1", .message = std::nullopt}},
        {I::Reply{.threadID = "t1", .message = "m1"}},
        {I::Reply{.threadID = "t1", .message = ""}},
        {I::Reply{.threadID = "t2", .message = "m1"}},
        {I::ReplyAll{.threadID = "t1", .message = "m1"}},
        {I::Forward{.threadID = "t1", .message = "m1"}},
        {I::SendAgain{.threadID = "t1", .message = "m1"}},
    };
    std::unordered_set<DraftIntent> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    // The lookup goes through a fresh copy, so it succeeds only if equal intents also hash
    // equally.
    for (const DraftIntent& intent : distinct) EXPECT_EQ(set.count(DraftIntent(intent)), 1u);
}

}  // namespace
}  // namespace velmo
