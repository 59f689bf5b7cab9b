/*
 * Checks with a table of flag combinations how a thread's effective stack follows from its stored
 * one.
 */
#include "core/notifications/notifiable_thread.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Only the first row changes the stack: it needs both a user who took part and a newest message
// from someone else. Low becomes must see there, but stays low in the second row.
TEST(NotifiableThread, AnAnswerToTheUserIsMustSee) {
    const struct {
        const char* name;
        Stack stack;
        bool tookPart, newestFromUser;
        Stack expected;
    } cases[] = {
        {"low, took part, newest from someone else", Stack::low, true, false, Stack::mustSee},
        {"low, took part, newest the user's own", Stack::low, true, true, Stack::low},
        {"fyi, never took part", Stack::fyi, false, false, Stack::fyi},
        {"fyi, newest own without taking part", Stack::fyi, false, true, Stack::fyi},
        {"must see stays", Stack::mustSee, false, false, Stack::mustSee},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NotifiableThread thread{
            .ref = {"a", "t"}, .stack = c.stack, .userTookPart = c.tookPart, .newestIsFromUser = c.newestFromUser};
        EXPECT_EQ(thread.effectiveStack(), c.expected);
    }
}

}  // namespace
}  // namespace velmo
